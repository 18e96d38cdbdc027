/*
 * Checks X11WindowManagerRuns against the root property _NET_SUPPORTING_WM_CHECK on a desktop
 * started by TestDesktop. Each data row writes a chosen value on the root and, for some rows, on
 * the window it names, then compares the function's answer with the expected one. Two further
 * tests start a desktop with a window manager and end it by SIGKILL or through stopWindowManager.
 * All requests go through the one xcb connection opened in initTestCase. Windows made by
 * createWindow are listed in m_windows, and cleanup removes the root property and those windows
 * after every test, so no row sees another's state.
 */
#include "common/WindowManager.h"
#include "platform/X11Windows.h"

#include <QtTest>

#include <cstring>
#include <xcb/xcb.h>

// Whether a window manager runs, on a server of the test's own: the root's
// _NET_SUPPORTING_WM_CHECK is only believed when the window it names names itself.
class TestX11Windows : public QObject {
    Q_OBJECT
    TestDesktop m_desktop;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_check = 0;
    QList<xcb_window_t> m_windows;

    // Makes an unmapped 1×1 InputOnly child of the root, which is enough to carry a property.
    // InputOnly needs border width 0 and the parent's depth, as passed here. The id is recorded so
    // that cleanup destroys the window.
    xcb_window_t createWindow() {
        const xcb_window_t w = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        m_windows.append(w);
        return w;
    }
    void setCheck(xcb_window_t on, xcb_window_t value) {
        // Replaces the property with exactly one 32-bit value of type WINDOW. `on` may be the root
        // or any window this test made.
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, on, m_check, XCB_ATOM_WINDOW, 32, 1,
                            &value);
    }
    // Everything sent so far has been handled by the server.
    void sync() { free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr)); }
    // Reads the root's property as at most one 32-bit WINDOW item. The list is empty when the
    // property is absent (format 0), has another type (no value is returned), or is shorter than
    // four bytes. Otherwise it holds the window the property names.
    QList<quint32> rootCheck() {
        xcb_get_property_reply_t *r = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_root, m_check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        QList<quint32> out;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            out.append(*static_cast<const uint32_t *>(xcb_get_property_value(r)));
        free(r);
        return out;
    }

private slots:
    void initTestCase() {
        const QString why = m_desktop.start(false);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        int screen = 0;
        // A null display name makes xcb_connect use DISPLAY. The root is taken from the first
        // screen listed in the setup.
        m_c = xcb_connect(nullptr, &screen);
        QVERIFY(!xcb_connection_has_error(m_c));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        const char *name = "_NET_SUPPORTING_WM_CHECK";
        // only_if_exists is 0, so the server creates the atom when it does not know it yet, and
        // m_check is a real atom.
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        QVERIFY(atom);
        m_check = atom->atom;
        free(atom);
    }
    void cleanup() {
        if (!m_c)
            return;
        // Runs after every test function. One data row's property and windows must be gone before
        // the next row sets its own, and the closing sync makes sure the server has carried this
        // out.
        xcb_delete_property(m_c, m_root, m_check);
        for (xcb_window_t w : m_windows)
            xcb_destroy_window(m_c, w);
        m_windows.clear();
        sync();
    }
    void cleanupTestCase() {
        if (m_c)
            xcb_disconnect(m_c);
        m_desktop.stop();
    }

    // What the root's property names decides, not that it is there.
    void announcement_data() {
        QTest::addColumn<QString>("rootNames");
        QTest::addColumn<QString>("windowNames");
        QTest::addColumn<bool>("runs");
        QTest::newRow("no property") << "nothing"
                                     << "" << false;
        QTest::newRow("a window that does not exist") << "a gone window"
                                                      << "" << false;
        QTest::newRow("no window") << "none"
                                   << "" << false;
        QTest::newRow("a window without the property") << "a window"
                                                       << "nothing" << false;
        QTest::newRow("a window naming another") << "a window"
                                                 << "another" << false;
        QTest::newRow("a window naming the root") << "a window"
                                                  << "the root" << false;
        QTest::newRow("a window naming itself") << "a window"
                                                << "itself" << true;
    }
    void announcement() {
        QFETCH(QString, rootNames);
        QFETCH(QString, windowNames);
        QFETCH(bool, runs);
        // The window is destroyed at once and dropped from m_windows. The root then names an id
        // that no longer exists, and cleanup does not destroy it a second time.
        if (rootNames == "a gone window") {
            const xcb_window_t gone = createWindow();
            xcb_destroy_window(m_c, gone);
            m_windows.removeAll(gone);
            setCheck(m_root, gone);
        } else if (rootNames == "none") {
            // XCB_WINDOW_NONE is 0: the property is present but names no window.
            setCheck(m_root, XCB_WINDOW_NONE);
        } else if (rootNames == "a window") {
            const xcb_window_t w = createWindow();
            setCheck(m_root, w);
            // With windowNames "nothing", the window gets no property of its own.
            if (windowNames == "another")
                setCheck(w, createWindow());
            else if (windowNames == "the root")
                setCheck(w, m_root);
            else if (windowNames == "itself")
                setCheck(w, w);
        }
        // Requests on this connection may still sit in its output buffer. The round trip makes the
        // server apply them before X11WindowManagerRuns looks.
        sync();
        QCOMPARE(X11WindowManagerRuns(), runs);
    }

    // A window manager that is killed cannot take its property off the root; its own
    // window goes with its connection, and with it the announcement.
    void windowManagerKilled() {
        const QString why = m_desktop.start(true);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(X11WindowManagerRuns());
        QProcess &wm = m_desktop.windowManager();
        // kill() sends SIGKILL, so the window manager gets no chance to tidy up. The server
        // removes its windows only once it notices the lost connection, hence polling for up to 30
        // seconds.
        wm.kill();
        QVERIFY(wm.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!X11WindowManagerRuns(), 30000);
        // The property is still on the root, so the false answer above can only come from the
        // window it names being gone.
        QVERIFY2(!rootCheck().isEmpty(), "the root's property is left behind");
    }

    // Ended politely, it leaves nothing that looks like a running window manager.
    void windowManagerEnded() {
        const QString why = m_desktop.start(true);
        if (!why.isEmpty())
            QSKIP(qPrintable(why));
        QVERIFY(X11WindowManagerRuns());
        // Here the window manager is ended through TestDesktop rather than killed, and the answer
        // must still turn false within 30 seconds.
        m_desktop.stopWindowManager();
        QTRY_VERIFY_WITH_TIMEOUT(!X11WindowManagerRuns(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestX11Windows)
#include "tst_x11windows.moc"
