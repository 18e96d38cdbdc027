#pragma once

#include "model/Job.h"

#include <QString>
#include <QVector>

class QLineEdit;

// Edit Scenario: the companion's argument text for opening this job's scenario
// for editing, with program-files placeholders and environment variables expanded.
QString EditScenarioArguments(const TBatchJob &job);
// Opens the scenario of every Run Velloran job in the companion, without waiting.
// With no companion executable, error 8 is shown once per job and nothing starts.
void EditScenario(const QVector<TBatchJob> &jobs);

// The three text fields of the job panel and the command it shows. What the
// browse buttons put into a field is an ordinary change of that field.
struct TJobPanelFields {
    QString command;
    QLineEdit *fileName = nullptr;
    QLineEdit *parameter = nullptr;
    QLineEdit *workingDir = nullptr;
};

void BrowseForFileName(const TJobPanelFields &panel);
void BrowseForParameter(const TJobPanelFields &panel);
void BrowseForWorkingDir(const TJobPanelFields &panel);
