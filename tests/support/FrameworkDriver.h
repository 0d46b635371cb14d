#pragma once

#include "framework/TcData.h"
#include "framework/TfrmGrid.h"

#include <QTableView>
#include <QTest>

namespace velmora::test {

// Puts the keyboard focus in a grid of a browse window, as a click there does.
inline bool focusGrid(TcData &window, TfrmGrid *frame)
{
    // The window is activated again after a dialog closed over it; on a busy
    // machine that takes a while.
    return QTest::qWaitFor([&] {
        if (!window.isActiveWindow())
            window.activateWindow();
        frame->dbGrid->setFocus(Qt::MouseFocusReason);
        return window.isActiveWindow() && frame->GridFocused;
    });
}

} // namespace velmora::test
