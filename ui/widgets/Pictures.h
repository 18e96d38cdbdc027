#pragma once

#include <QIcon>

// The sixteen pictures shared by the toolbar and the menus, by number.
enum TPicture {
    PicNewBatch = 0,
    PicOpenBatch = 1,
    PicSaveBatch = 2,
    PicNewJob = 3,
    PicCut = 4,
    PicCopy = 5,
    PicPaste = 6,
    PicExecute = 7,
    PicDelete = 8,
    PicEditScenario = 9,
    PicStartJob = 10,
    PicSchedule = 11,
    PicRemark = 12,
    PicMoveUp = 13,
    PicMoveDown = 14,
    PicEditInstances = 15,
    PictureCount = 16
};

// The desktop theme's icon where it has one, else a picture drawn here, so that no
// button or item is ever blank.
QIcon Picture(int index);
// The picture drawn here, whatever the theme offers.
QIcon OwnPicture(int index);
// The freedesktop icon name looked up for a picture.
QString PictureThemeName(int index);
