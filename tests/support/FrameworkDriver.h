#pragma once

#include "framework/TcData.h"
#include "framework/TfrmGrid.h"

#include <QTableView>
#include <QTest>

namespace velmora::test {

// Puts the keyboard focus in a grid of a browse window, as a click there does.
inline bool focusGrid(TcData &window, TfrmGrid *frame)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    frame->dbGrid->setFocus(Qt::MouseFocusReason);
    return frame->GridFocused;
}

} // namespace velmora::test
