// The editor's peer in the start-up figure: a lean Qt program that reads the same batch
// file (a header line, then eight lines per job) into a QTableView and shows it.
#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>
#include <QVector>

namespace {

class JobTable : public QAbstractTableModel {
public:
    explicit JobTable(QVector<QStringList> rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex &parent) const override {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent) const override { return parent.isValid() ? 0 : 8; }
    QVariant data(const QModelIndex &index, int role) const override {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows.at(index.row()).value(index.column());
    }

private:
    QVector<QStringList> m_rows;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    QVector<QStringList> rows;
    for (int i = 1; i + 8 <= lines.size(); i += 8)
        rows.append(lines.mid(i, 8));
    JobTable model(std::move(rows));
    QTableView view;
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.setModel(&model);
    view.setWindowTitle(QStringLiteral("Peer - ") + QFileInfo(file.fileName()).fileName());
    view.resize(1120, 720);
    view.show();
    return app.exec();
}
