#pragma once

#include "framework/TcData.h"
#include "framework/TfrmGrid.h"

#include <QTableView>
#include <QTest>

#include <memory>

namespace velmora::test {

// Shows a browse window as the user opens it, the keyboard in its main grid.
template <class Window>
std::unique_ptr<Window> showList(std::unique_ptr<Window> window)
{
    window->show();
    if (!QTest::qWaitForWindowActive(window.get()))
        qWarning("the window did not become active");
    window->frmMain->dbGrid->setFocus();
    return window;
}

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
