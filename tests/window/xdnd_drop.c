/* Drops one file on an X window by XDND, as a file manager would.
 * usage: xdnd_drop <window id> <absolute path>
 * Sends Enter, Position and (after the Status reply) Drop, answers the
 * selection request with a text/uri-list, and waits for Finished.
 * Exit code 0 when the target accepted the drop. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>

/* Plays the source's side of the exchange from a tiny window of its own. main fills in these
   globals before the first Send, which reads them, then announces the drag and lets the target's
   replies drive the loop: an accepting Status brings the Drop, a selection request gets the list
   built by UriList, and Finished ends the wait with success. */
static Display *dpy;
static Window src, dst;

/* The first data word is the source window in each of these messages, so the target knows whom to
   answer. With an empty event mask the X server delivers the event to the client that created the
   target window. */
static void Send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy;
    e.xclient.window = dst;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)src;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, dst, False, NoEventMask, &e);
    XFlush(dpy);
}

/* file://<path> with every byte outside the unreserved set percent-encoded, CR LF ended. */
static char *UriList(const char *path) {
    char *uri = malloc(strlen(path) * 3 + 16), *p = uri;
    p += sprintf(p, "file://");
    /* Unsigned bytes keep %02X at two digits for values above 127; a space becomes %20. */
    for (const unsigned char *s = (const unsigned char *)path; *s; ++s) {
        if ((*s >= 'a' && *s <= 'z') || (*s >= 'A' && *s <= 'Z') || (*s >= '0' && *s <= '9') ||
            strchr("/-_.~", *s))
            *p++ = (char)*s;
        else
            p += sprintf(p, "%%%02X", *s);
    }
    strcpy(p, "\r\n");
    return uri;
}

int main(int argc, char **argv) {
    if (argc != 3 || !(dpy = XOpenDisplay(NULL))) {
        fprintf(stderr, "usage: xdnd_drop <window id> <absolute path> (with DISPLAY set)\n");
        return 2;
    }
    /* Base 0 accepts the window id in decimal or as 0x hexadecimal. */
    dst = (Window)strtoul(argv[1], NULL, 0);
    char *uris = UriList(argv[2]);
    Atom aware = XInternAtom(dpy, "XdndAware", False), selection = XInternAtom(dpy, "XdndSelection", False);
    Atom enter = XInternAtom(dpy, "XdndEnter", False), position = XInternAtom(dpy, "XdndPosition", False);
    Atom status = XInternAtom(dpy, "XdndStatus", False), drop = XInternAtom(dpy, "XdndDrop", False);
    Atom finished = XInternAtom(dpy, "XdndFinished", False), copy = XInternAtom(dpy, "XdndActionCopy", False);
    Atom uriList = XInternAtom(dpy, "text/uri-list", False);

    src = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    long version = 5;
    /* Xlib takes 32-bit property data as an array of long, even where long has 64 bits. */
    XChangeProperty(dpy, src, aware, XA_ATOM, 32, PropModeReplace, (unsigned char *)&version, 1);
    /* The selection is owned before Enter goes out, so a request for the data finds its owner. */
    XSetSelectionOwner(dpy, selection, src, CurrentTime);

    Window child;
    int rootX = 0, rootY = 0;
    /* Position carries root coordinates, x in the upper 16 bits and y in the lower: a target at
       100, 50 gives 420, 290, packed as 0x01A40122. */
    XTranslateCoordinates(dpy, dst, DefaultRootWindow(dpy), 320, 240, &rootX, &rootY, &child);
    /* The protocol version sits in the top byte; the low bit stays clear because the one type
       offered fits in the message itself. */
    Send(enter, 5L << 24, (long)uriList, None, None);
    Send(position, 0, ((long)rootX << 16) | rootY, CurrentTime, (long)copy);

    int result = 1, fd = ConnectionNumber(dpy);
    for (int waited = 0; waited < 100;) {   /* at most about 10 s */
        /* Xlib may already have read events into its own queue, where select on the socket would
           not see them, so the queue is asked first. */
        if (!XPending(dpy)) {
            struct timeval tv = {0, 100000};
            fd_set fds;
            FD_ZERO(&fds);
            FD_SET(fd, &fds);
            if (select(fd + 1, &fds, NULL, NULL, &tv) == 0) ++waited;
            continue;
        }
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == ClientMessage && e.xclient.message_type == status) {
            /* Bit 0 of this word says whether the target would take the drop here. */
            if (!(e.xclient.data.l[1] & 1)) {
                fprintf(stderr, "xdnd_drop: the target refuses text/uri-list\n");
                break;
            }
            Send(drop, 0, CurrentTime, 0, 0);
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent *r = &e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            /* None tells the requestor that the conversion was refused; it stays for any target
               type other than text/uri-list. */
            reply.xselection.property = None;
            if (r->target == uriList) {
                /* The data must be in the property before the notify is sent, since the requestor
                   reads it on that event. */
                XChangeProperty(dpy, r->requestor, r->property, uriList, 8, PropModeReplace,
                                (unsigned char *)uris, (int)strlen(uris));
                reply.xselection.property = r->property;
            }
            XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (e.type == ClientMessage && e.xclient.message_type == finished) {
            result = 0;
            break;
        }
    }
    if (result != 0) fprintf(stderr, "xdnd_drop: no Finished from the target\n");
    free(uris);
    XDestroyWindow(dpy, src);
    XCloseDisplay(dpy);
    return result;
}
