/*
 * Launches Xvfb as a child process and drives it over Xlib with the XTest extension. start() has
 * to succeed first, because it sets the connection that the input methods use unchecked. Those
 * methods flush each event at once, while sync() waits for the server to catch up.
 */
#include "tests/app/xinput/xserver.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace xtest {

XServer::~XServer() {
    // The connection closes while the server still runs, since Xlib by default ends the process
    // when it loses its server. waitpid then reaps the child.
    if (dpy_) XCloseDisplay(dpy_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
}

bool XServer::start(int width, int height, std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe for Xvfb's display number";
        return false;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Reached when execlp fails; _exit skips the exit handlers copied from the test process.
        _exit(127);
    }
    // With the parent's write end closed, a child that dies gives end of file here, not a wait for
    // the timeout.
    close(fds[1]);
    // Xvfb writes the display number it took once it accepts clients.
    std::string number;
    pollfd p{.fd = fds[0], .events = POLLIN, .revents = 0};
    char c = 0;
    while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (number.empty()) {
        why = "Xvfb did not start (is the xvfb package installed?)";
        return false;
    }
    display_ = ":" + number;
    dpy_ = XOpenDisplay(display_.c_str());
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!dpy_ || !XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) {
        why = "no XTest on " + display_;
        return false;
    }
    return true;
}

void XServer::move_to(int x, int y) {
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XFlush(dpy_);
}

void XServer::move_by(int dx, int dy) {
    XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
    XFlush(dpy_);
}

void XServer::button(int b, bool down) {
    XTestFakeButtonEvent(dpy_, static_cast<unsigned>(b), down ? True : False, CurrentTime);
    XFlush(dpy_);
}

void XServer::key(const char* name, bool down) {
    const KeyCode code = XKeysymToKeycode(dpy_, XStringToKeysym(name));
    XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
    XFlush(dpy_);
}

void XServer::sync() {
    // False keeps events already queued on this connection.
    XSync(dpy_, False);
}

} // namespace xtest
