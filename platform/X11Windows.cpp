/*
 * Reads and steers the top-level windows of the X display through xcb. Each public function opens
 * its own Connection, which interns every atom it needs at construction and disconnects on
 * destruction. topLevels orders windows from the window manager's stacking or client list, then
 * adds the root's remaining children. X11TopLevelWindows sends all per-window requests before it
 * reads any reply. StateWatch is a self-deleting QObject that keeps its connection open, listens
 * for changes on the root, and picks the first managed client whose _NET_WM_PID matches. It then
 * resends a maximise or iconify request until the state shows, the window is no longer the
 * process's, or the timeout ends it.
 */
#include "platform/X11Windows.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>
#include <xcb/xcb_icccm.h>

namespace {

// Each AtomId indexes both AtomNames and Connection::atoms_, and AtomCount sizes both, so an entry
// added here needs its name at the same position below.
enum AtomId {
    NetClientList,
    NetClientListStacking,
    NetWmPid,
    WmState,
    NetWmWindowType,
    NetWmWindowTypeNormal,
    NetWmWindowTypeDialog,
    NetWmIcon,
    WmProtocols,
    WmDeleteWindow,
    WmTakeFocus,
    NetWmState,
    NetWmStateMaxVert,
    NetWmStateMaxHorz,
    NetSupportingWmCheck,
    WmChangeState,
    AtomCount
};

const char *const AtomNames[AtomCount] = {"_NET_CLIENT_LIST",
                                          "_NET_CLIENT_LIST_STACKING",
                                          "_NET_WM_PID",
                                          "WM_STATE",
                                          "_NET_WM_WINDOW_TYPE",
                                          "_NET_WM_WINDOW_TYPE_NORMAL",
                                          "_NET_WM_WINDOW_TYPE_DIALOG",
                                          "_NET_WM_ICON",
                                          "WM_PROTOCOLS",
                                          "WM_DELETE_WINDOW",
                                          "WM_TAKE_FOCUS",
                                          "_NET_WM_STATE",
                                          "_NET_WM_STATE_MAXIMIZED_VERT",
                                          "_NET_WM_STATE_MAXIMIZED_HORZ",
                                          "_NET_SUPPORTING_WM_CHECK",
                                          "WM_CHANGE_STATE"};

// The ICCCM WM_STATE value for an iconified window, also sent as the first word of
// WM_CHANGE_STATE.
constexpr uint32_t IconicState = 3;

// One connection with the atoms this file uses.
class Connection {
public:
    Connection() {
        // With no DISPLAY no connection is tried, c_ stays null and ok() is false.
        if (!qEnvironmentVariableIsSet("DISPLAY"))
            return;
        int screenNumber = 0;
        c_ = xcb_connect(nullptr, &screenNumber);
        // xcb_connect returns a connection object even on failure, and that object must still be
        // passed to xcb_disconnect.
        if (xcb_connection_has_error(c_)) {
            xcb_disconnect(c_);
            c_ = nullptr;
            return;
        }
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        // Walks to the screen that DISPLAY names; if the setup lists fewer screens, it.data is
        // null, root_ stays 0 and ok() is false.
        for (int i = 0; i < screenNumber && it.rem; ++i)
            xcb_screen_next(&it);
        root_ = it.data ? it.data->root : 0;
        xcb_intern_atom_cookie_t cookies[AtomCount];
        // Every intern request goes out before any reply is read, so all atoms cost one round
        // trip; only_if_exists 0 creates names the server lacks.
        for (int i = 0; i < AtomCount; ++i)
            cookies[i] = xcb_intern_atom(c_, 0, uint16_t(std::strlen(AtomNames[i])), AtomNames[i]);
        for (int i = 0; i < AtomCount; ++i) {
            xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c_, cookies[i], nullptr);
            atoms_[i] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
            free(r);
        }
    }
    ~Connection() {
        if (c_)
            xcb_disconnect(c_);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool ok() const { return c_ && root_; }
    xcb_connection_t *c() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_atom_t atom(AtomId id) const { return atoms_[id]; }

    // Only sends the request; the caller reads the reply by its cookie. longs counts 32-bit units,
    // and the property is never deleted.
    xcb_get_property_cookie_t property(xcb_window_t w, AtomId prop, xcb_atom_t type,
                                       uint32_t longs = 1024) const {
        return xcb_get_property(c_, 0, w, atom(prop), type, 0, longs);
    }
    QVector<uint32_t> windowList(AtomId prop) const {
        return values(
            xcb_get_property_reply(c_, property(root_, prop, XCB_ATOM_WINDOW, 65536), nullptr));
    }
    // The 32-bit values of a property reply, which it frees.
    static QVector<uint32_t> values(xcb_get_property_reply_t *r) {
        QVector<uint32_t> out;
        // The value length is in bytes, so three window ids give 12 bytes and n = 3. Another
        // format or a missing property gives an empty vector.
        if (r && r->format == 32) {
            const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(r));
            const int n = xcb_get_property_value_length(r) / 4;
            out.reserve(n);
            for (int i = 0; i < n; ++i)
                out.append(v[i]);
        }
        free(r);
        return out;
    }
    // A type of NONE means the property is absent; two longs suffice because only its presence
    // matters.
    bool hasWmState(xcb_window_t w) const {
        xcb_get_property_reply_t *r =
            xcb_get_property_reply(c_, property(w, WmState, XCB_ATOM_ANY, 2), nullptr);
        const bool has = r && r->type != XCB_ATOM_NONE;
        free(r);
        return has;
    }
    // A window manager that ended without cleaning up (killed) leaves the id of its check
    // window on the root: it runs only while that window still exists.
    bool windowManagerRuns() const {
        // Only the first value is used as the check window; a window that no longer exists makes
        // the attributes request fail, so the reply is null.
        const QVector<uint32_t> check = windowList(NetSupportingWmCheck);
        if (check.isEmpty())
            return false;
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, check.first()), nullptr);
        const bool alive = a != nullptr;
        free(a);
        return alive;
    }
    void sendToRoot(xcb_window_t w, xcb_atom_t type, const uint32_t (&data)[5]) const {
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = type;
        std::memcpy(ev.data.data32, data, sizeof data);
        // Sent to the root with the substructure masks so that the window manager, which selects
        // them there, receives the message about window w.
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
    }
    // Waits until the server has handled everything sent so far.
    void sync() const { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_connection_t *c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t atoms_[AtomCount] = {};
};

// The client window below a frame: the first descendant carrying WM_STATE.
xcb_window_t findClient(const Connection &x, xcb_window_t w, int depth) {
    // Searches at most four levels below w; direct children are checked before any deeper level.
    if (depth > 3)
        return 0;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), w), nullptr);
    if (!tree)
        return 0;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    // kids points into the reply, so the ids are copied before it is freed.
    QVector<xcb_window_t> children(kids, kids + n);
    free(tree);
    for (xcb_window_t k : children)
        if (x.hasWmState(k))
            return k;
    for (xcb_window_t k : children)
        if (xcb_window_t found = findClient(x, k, depth + 1))
            return found;
    return 0;
}

QVector<xcb_window_t> topLevels(const Connection &x) {
    QVector<xcb_window_t> order;
    QSet<xcb_window_t> seen;
    // The stacking list runs bottom to top and is reversed to put the top first; the plain client
    // list is used as it comes.
    QVector<uint32_t> managed = x.windowList(NetClientListStacking);
    if (!managed.isEmpty())
        std::reverse(managed.begin(), managed.end()); // the property runs bottom to top
    else
        managed = x.windowList(NetClientList);
    // Drops repeated ids while keeping the first place each one had.
    for (uint32_t w : managed)
        if (!seen.contains(w)) {
            seen.insert(w);
            order.append(w);
        }
    xcb_query_tree_reply_t *tree =
        xcb_query_tree_reply(x.c(), xcb_query_tree(x.c(), x.root()), nullptr);
    if (!tree)
        return order;
    const xcb_window_t *kids = xcb_query_tree_children(tree);
    QVector<xcb_window_t> children(kids, kids + xcb_query_tree_children_length(tree));
    free(tree);
    // query_tree lists children bottom to top; reversing puts the top first, as in the managed
    // list.
    std::reverse(children.begin(), children.end());
    QVector<xcb_get_property_cookie_t> states;
    states.reserve(children.size());
    for (xcb_window_t w : children)
        states.append(x.property(w, WmState, XCB_ATOM_ANY, 2));
    for (int i = 0; i < children.size(); ++i) {
        xcb_get_property_reply_t *r = xcb_get_property_reply(x.c(), states[i], nullptr);
        const bool isClient = r && r->type != XCB_ATOM_NONE;
        free(r);
        xcb_window_t w = children[i];
        // The skip comes after the reply is read and freed, so every cookie sent above is
        // consumed.
        if (seen.contains(w))
            continue;
        if (!isClient) {
            // Frames are searched only when a window manager keeps a list; without one, or when no
            // client is found, the child itself is listed.
            const xcb_window_t client = managed.isEmpty() ? 0 : findClient(x, w, 0);
            if (client)
                w = client;
        }
        // The client found under a frame may already be in the list from the window manager.
        if (!seen.contains(w)) {
            seen.insert(w);
            order.append(w);
        }
    }
    return order;
}

// The cookies for one window, filled in by the first loop and consumed by the second.
struct Requests {
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t pid, wmState, type, icon, netState;
    xcb_get_property_cookie_t hints;
    xcb_get_property_cookie_t protocols;
};

class StateWatch : public QObject {
public:
    // Created with new and never given a parent; every exit path ends in deleteLater, so it must
    // live in a thread with a running event loop.
    StateWatch(quint32 pid, bool maximised, int timeoutMs) : pid_(pid), maximised_(maximised) {
        // With no display or no window manager, nothing is watched; the object is deleted once the
        // event loop runs.
        if (!x_.ok() || !x_.windowManagerRuns()) {
            deleteLater();
            return;
        }
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // Selecting PropertyChange on the root turns updates of the client lists into
        // PropertyNotify events on this connection.
        xcb_change_window_attributes(x_.c(), x_.root(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(x_.c());
        notifier_ =
            new QSocketNotifier(xcb_get_file_descriptor(x_.c()), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { onEvents(); });
        // The timeout ends the watch whether or not a window was found.
        QTimer::singleShot(timeoutMs, this, [this] { finish(); });
        // Checks at once, because the window may already be managed before any event arrives.
        check();
    }

private:
    void onEvents() {
        bool listChanged = false;
        while (xcb_generic_event_t *ev = xcb_poll_for_event(x_.c())) {
            // The top bit of response_type marks events produced by SendEvent; masking it off
            // counts those as property notifications too.
            if ((ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(ev);
                listChanged |=
                    p->atom == x_.atom(NetClientList) || p->atom == x_.atom(NetClientListStacking);
            }
            free(ev);
        }
        // A broken connection keeps the descriptor readable, so the watch ends here rather than
        // waking again.
        if (xcb_connection_has_error(x_.c())) {
            finish();
            return;
        }
        if (listChanged)
            check();
    }
    void check() {
        // Once a target is chosen, later list changes are ignored; the retry timer takes over.
        if (done_ || target_)
            return;
        const QVector<uint32_t> clients = x_.windowList(NetClientList);
        QVector<xcb_get_property_cookie_t> cookies;
        for (uint32_t w : clients)
            cookies.append(x_.property(w, NetWmPid, XCB_ATOM_CARDINAL, 1));
        xcb_window_t target = 0;
        for (int i = 0; i < clients.size(); ++i) {
            const QVector<uint32_t> v =
                Connection::values(xcb_get_property_reply(x_.c(), cookies[i], nullptr));
            // The first client in list order wins, but the loop still reads every reply so that no
            // cookie is left pending.
            if (!target && !v.isEmpty() && v[0] == pid_)
                target = clients[i];
        }
        if (!target)
            return;
        target_ = target;
        request();
        // A request that reaches the window manager before it has taken the window
        // in is lost; ask again until the state holds or the time is up.
        auto *retry = new QTimer(this);
        connect(retry, &QTimer::timeout, this, [this] {
            if (done_)
                return;
            // The window is gone (its id may already name another program's window).
            if (!stillOurs()) {
                finish();
                return;
            }
            if (applied())
                finish();
            else
                request();
        });
        // Checks every 250 ms; the timer is a child of the watch and goes with it.
        retry->start(250);
    }
    void request() {
        // Maximise wins: X11ApplyWindowStateLater passes only the maximised flag, so false here
        // means minimise.
        if (maximised_) {
            const uint32_t data[5] = {1 /* add */, x_.atom(NetWmStateMaxVert),
                                      x_.atom(NetWmStateMaxHorz), 1 /* from an application */, 0};
            x_.sendToRoot(target_, x_.atom(NetWmState), data);
        } else {
            const uint32_t data[5] = {IconicState, 0, 0, 0, 0};
            x_.sendToRoot(target_, x_.atom(WmChangeState), data);
        }
        // Nothing else sends the buffered message, so it is flushed here.
        xcb_flush(x_.c());
    }
    // Reads the pid again synchronously; a destroyed window has no property, the vector is empty
    // and the result is false.
    bool stillOurs() {
        const QVector<uint32_t> pid = Connection::values(xcb_get_property_reply(
            x_.c(), x_.property(target_, NetWmPid, XCB_ATOM_CARDINAL, 1), nullptr));
        return !pid.isEmpty() && pid[0] == pid_;
    }
    bool applied() {
        if (maximised_) {
            const QVector<uint32_t> state = Connection::values(xcb_get_property_reply(
                x_.c(), x_.property(target_, NetWmState, XCB_ATOM_ATOM, 64), nullptr));
            return state.contains(x_.atom(NetWmStateMaxVert)) &&
                   state.contains(x_.atom(NetWmStateMaxHorz));
        }
        const QVector<uint32_t> state = Connection::values(xcb_get_property_reply(
            x_.c(), x_.property(target_, WmState, XCB_ATOM_ANY, 2), nullptr));
        return !state.isEmpty() && state[0] == IconicState;
    }
    // Stops any later check or retry tick from acting, stops event reading and schedules deletion;
    // the timeout may call this after a retry already has.
    void finish() {
        done_ = true;
        if (notifier_)
            notifier_->setEnabled(false);
        deleteLater();
    }

    // Members are built in declaration order, so the connection is open before the constructor
    // body tests it, and it closes when the watch is destroyed.
    Connection x_;
    quint32 pid_;
    bool maximised_;
    bool done_ = false;
    xcb_window_t target_ = 0;
    QSocketNotifier *notifier_ = nullptr;
};

} // namespace

bool X11DisplayAvailable() {
    return Connection().ok();
}

bool X11WindowManagerRuns() {
    Connection x;
    return x.ok() && x.windowManagerRuns();
}

bool X11TopLevelWindows(QVector<X11WindowInfo> *windows, QString *error) {
    // The list is cleared even when no display opens.
    windows->clear();
    Connection x;
    if (!x.ok()) {
        if (error)
            *error = QStringLiteral("No X display");
        return false;
    }
    const QVector<xcb_window_t> order = topLevels(x);
    // All questions first, then all answers: one round trip for the whole list.
    QVector<Requests> req(order.size());
    xcb_connection_t *c = x.c();
    for (int i = 0; i < order.size(); ++i) {
        const xcb_window_t w = order[i];
        Requests &r = req[i];
        r.attributes = xcb_get_window_attributes(c, w);
        r.geometry = xcb_get_geometry(c, w);
        // Gives the window's origin in root coordinates; geometry's x and y are relative to the
        // parent and serve only when translation fails.
        r.position = xcb_translate_coordinates(c, w, x.root(), 0, 0);
        r.pid = x.property(w, NetWmPid, XCB_ATOM_CARDINAL, 1);
        r.wmState = x.property(w, WmState, XCB_ATOM_ANY, 2);
        r.type = x.property(w, NetWmWindowType, XCB_ATOM_ATOM, 32);
        // Only one long of the icon is asked for; a non-empty value or bytes_after above 0 shows
        // an icon exists without fetching the image.
        r.icon = x.property(w, NetWmIcon, XCB_ATOM_CARDINAL, 1);
        r.netState = x.property(w, NetWmState, XCB_ATOM_ATOM, 64);
        r.hints = xcb_icccm_get_wm_hints(c, w);
        r.protocols = x.property(w, WmProtocols, XCB_ATOM_ATOM, 64);
    }
    for (int i = 0; i < order.size(); ++i) {
        Requests &r = req[i];
        X11WindowInfo info;
        info.window = order[i];
        xcb_get_window_attributes_reply_t *attr =
            xcb_get_window_attributes_reply(c, r.attributes, nullptr);
        xcb_get_geometry_reply_t *geo = xcb_get_geometry_reply(c, r.geometry, nullptr);
        xcb_translate_coordinates_reply_t *pos =
            xcb_translate_coordinates_reply(c, r.position, nullptr);
        const QVector<uint32_t> pid = Connection::values(xcb_get_property_reply(c, r.pid, nullptr));
        const QVector<uint32_t> state =
            Connection::values(xcb_get_property_reply(c, r.wmState, nullptr));
        const QVector<uint32_t> type =
            Connection::values(xcb_get_property_reply(c, r.type, nullptr));
        xcb_get_property_reply_t *icon = xcb_get_property_reply(c, r.icon, nullptr);
        const QVector<uint32_t> netState =
            Connection::values(xcb_get_property_reply(c, r.netState, nullptr));
        xcb_icccm_wm_hints_t hints;
        const bool haveHints = xcb_icccm_get_wm_hints_reply(c, r.hints, &hints, nullptr);
        const QVector<uint32_t> protocols =
            Connection::values(xcb_get_property_reply(c, r.protocols, nullptr));

        // A window destroyed after listing gives null attributes or geometry; its replies are
        // still read and freed, but it is left out.
        const bool exists = attr && geo;
        if (exists) {
            info.pid = pid.isEmpty() ? 0 : pid[0];
            info.iconic = !state.isEmpty() && state[0] == IconicState;
            info.visible = attr->map_state == XCB_MAP_STATE_VIEWABLE || info.iconic;
            // Input hint false and no WM_TAKE_FOCUS means the window refuses focus; with
            // WM_TAKE_FOCUS it still counts as enabled.
            const bool refusesInput = haveHints && (hints.flags & XCB_ICCCM_WM_HINT_INPUT) &&
                                      !hints.input && !protocols.contains(x.atom(WmTakeFocus));
            info.enabled = !refusesInput && attr->_class != XCB_WINDOW_CLASS_INPUT_ONLY;
            // Only the first type atom decides; a window with no type is not a tool window.
            info.toolWindow = !type.isEmpty() && type[0] != x.atom(NetWmWindowTypeNormal) &&
                              type[0] != x.atom(NetWmWindowTypeDialog);
            const bool netIcon = icon && icon->type != XCB_ATOM_NONE &&
                                 (xcb_get_property_value_length(icon) > 0 || icon->bytes_after > 0);
            const bool hintIcon =
                haveHints &&
                (hints.flags & (XCB_ICCCM_WM_HINT_ICON_PIXMAP | XCB_ICCCM_WM_HINT_ICON_WINDOW));
            info.hasIcon = netIcon || hintIcon;
            info.maximised = netState.contains(x.atom(NetWmStateMaxVert)) &&
                             netState.contains(x.atom(NetWmStateMaxHorz));
            const int left = pos ? pos->dst_x : geo->x;
            const int top = pos ? pos->dst_y : geo->y;
            info.bounds = QRect(left, top, geo->width, geo->height);
        }
        free(attr);
        free(geo);
        free(pos);
        free(icon);
        if (exists)
            windows->append(info);
    }
    return true;
}

bool X11CloseWindow(quint32 window) {
    Connection x;
    if (!x.ok() || window == 0)
        return false;
    // The attributes request doubles as an existence check: a missing window gives no reply.
    xcb_get_window_attributes_reply_t *attr =
        xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), window), nullptr);
    if (!attr)
        return false;
    free(attr);
    const QVector<uint32_t> protocols = Connection::values(
        xcb_get_property_reply(x.c(), x.property(window, WmProtocols, XCB_ATOM_ATOM, 64), nullptr));
    // The message goes to the window itself with an empty event mask, which delivers it to the
    // client that created the window.
    if (protocols.contains(x.atom(WmDeleteWindow))) {
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = x.atom(WmProtocols);
        ev.data.data32[0] = x.atom(WmDeleteWindow);
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(x.c(), 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&ev));
    } else {
        // Closes the connection of the client that owns the window, so all of that client's
        // windows and resources go with it.
        xcb_kill_client(x.c(), window);
    }
    // The round trip makes the server handle the request before this connection closes on return.
    x.sync();
    return true;
}

void X11ApplyWindowStateLater(quint32 pid, bool maximised, bool minimised, int timeoutMs) {
    // The minimised flag only matters when maximised is false; with neither, no pid or no DISPLAY,
    // nothing starts.
    if ((!maximised && !minimised) || pid == 0 || !qEnvironmentVariableIsSet("DISPLAY"))
        return;
    new StateWatch(pid, maximised, timeoutMs); // frees itself when done or timed out
}
