// A private X server for one test process: Xvfb on a display number it picks itself, and an
// XTest connection that sends real pointer and key events to whatever window is under them.
#pragma once

#include <string>

struct _XDisplay;

namespace xtest {

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer();

    // Starts Xvfb with a `width` x `height` screen and connects to it. False with `why` when
    // Xvfb is not installed or does not come up.
    bool start(int width, int height, std::string& why);
    const std::string& display() const { return display_; }

    // Real input, as the X server delivers it to the window under the pointer.
    void move_to(int x, int y);                   // absolute, screen pixels
    void move_by(int dx, int dy);                 // relative motion (a mouse moved on the desk)
    void button(int button, bool down);           // 1 left, 3 right
    void key(const char* keysym_name, bool down); // "Escape", "r", "1"
    // Waits until the server has handled everything sent so far.
    void sync();

private:
    int pid_ = -1;
    std::string display_;
    _XDisplay* dpy_ = nullptr;
};

} // namespace xtest
