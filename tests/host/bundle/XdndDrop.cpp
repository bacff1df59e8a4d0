// Xlib's names (None, Bool, Status) clash with JUCE's and GoogleTest's: they stay in this file.
#include "XdndDrop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

namespace arvo::test
{
namespace
{
// Only the presence of the property counts, its value is not read. A window without properties
// yields a null list and a count of 0, so the loop is skipped and the answer is false.
bool hasProperty (Display* display, Window window, Atom property)
{
    int count = 0;
    Atom* properties = XListProperties (display, window, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || properties[i] == property;
    if (properties != nullptr)
        XFree (properties);
    return found;
}

/** The innermost window below (and including) the given one that carries XdndAware. */
Window innermostDropTarget (Display* display, Window window, Atom aware)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree (display, window, &root, &parent, &children, &count) != 0)
    {
        // Children come before the window itself, so the deepest match wins. If A holds B and B
        // holds C, and only A and B carry the property, C gives 0, B is returned and A's own
        // property is not looked at.
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = innermostDropTarget (display, children[i], aware);
        if (children != nullptr)
            XFree (children);
    }
    if (found == 0 && hasProperty (display, window, aware))
        found = window;
    return found;
}

void sendClientMessage (Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers the event to the client that created the target
    // window.
    XSendEvent (display, target, False, NoEventMask, &event);
    XFlush (display);
}
} // namespace

// The exchange advances on the target's answers: enter, its request for the data, position, its
// accepting status, drop, finished. Both ends may share a thread, so nothing here blocks waiting
// for an event; pump() gets its turn in every round.
std::string dropFilesOnWindow (unsigned long hostWindow, const std::vector<std::string>& paths,
                               const std::function<void()>& pump, int timeoutMilliseconds)
{
    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return "no display";

    const auto atom = [display] (const char* name) { return XInternAtom (display, name, False); };
    const Atom aware = atom ("XdndAware"), enter = atom ("XdndEnter"), position = atom ("XdndPosition"),
               status = atom ("XdndStatus"), drop = atom ("XdndDrop"), finished = atom ("XdndFinished"),
               selection = atom ("XdndSelection"), copy = atom ("XdndActionCopy"), uriList = atom ("text/uri-list");

    std::string uris;
    for (const auto& path : paths)
        uris += "file://" + path + "\r\n";

    const Window target = innermostDropTarget (display, (Window) hostWindow, aware);
    if (target == 0)
    {
        XCloseDisplay (display);
        return "no window below the host's window takes drops";
    }

    // Never mapped: the window only owns the selection and receives the target's replies.
    const Window source = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    // Owned from the earliest time: the target asks for the data with whatever time its messages
    // carry, and a request older than the ownership would be refused by the server.
    XSetSelectionOwner (display, selection, source, 1);

    // Positions are sent in root coordinates. A 700 x 700 target whose corner is at (100, 50) on
    // the root gives (450, 400).
    int rootX = 0, rootY = 0;
    Window child = 0;
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, target, &attributes);
    XTranslateCoordinates (display, target, DefaultRootWindow (display), attributes.width / 2, attributes.height / 2,
                           &rootX, &rootY, &child);

    // The top byte of the second value is the protocol version, 3. Its lowest bit stays clear,
    // meaning that the offered types fit in the three values that follow.
    sendClientMessage (display, target, enter, (long) source, 3L << 24, (long) uriList, 0, 0);

    // Stays in place if time runs out; an empty text marks success.
    std::string result = "the target did not finish the drop";
    bool positioned = false, dropped = false;
    const auto start = std::chrono::steady_clock::now();
    // The limit is checked between rounds only, so a slow pump() can overrun it.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds (timeoutMilliseconds))
    {
        pump();
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);
            if (event.type == SelectionRequest)
            {
                const auto& request = event.xselectionrequest;
                XEvent reply {};
                reply.xselection.type = SelectionNotify;
                reply.xselection.display = display;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                // Property 0 means refusal and remains for any type other than the offered one, so
                // the requestor still gets an answer.
                reply.xselection.property = 0;
                if (request.target == uriList && request.property != 0)
                {
                    // The data must be stored before the notification goes out, since the
                    // requestor reads the property on receiving it.
                    XChangeProperty (display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                     reinterpret_cast<const unsigned char*> (uris.data()), (int) uris.size());
                    reply.xselection.property = request.property;
                }
                XSendEvent (display, request.requestor, False, NoEventMask, &reply);
                XFlush (display);

                // The target has the files: move over the middle of it.
                if (! positioned)
                {
                    positioned = true;
                    // x takes the upper 16 bits and y the lower: (450, 400) is sent as 29491600.
                    sendClientMessage (display, target, position, (long) source, 0, ((long) rootX << 16) | rootY,
                                       CurrentTime, (long) copy);
                }
            }
            else if (event.type == ClientMessage && event.xclient.message_type == status && positioned && ! dropped
                     && (event.xclient.data.l[1] & 1) != 0)
            {
                // A status without the accept bit is passed over, and the loop keeps waiting for
                // another until the time is up.
                dropped = true;
                sendClientMessage (display, target, drop, (long) source, 0, CurrentTime, 0, 0);
            }
            else if (event.type == ClientMessage && event.xclient.message_type == finished && dropped)
            {
                result.clear();
            }
        }
        if (result.empty())
            break;
    }

    // Destroying the owner also ends its hold on the selection, so this waits until the exchange
    // is over.
    XDestroyWindow (display, source);
    XCloseDisplay (display);
    return result;
}
} // namespace arvo::test
