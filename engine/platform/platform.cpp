#include "engine/platform/platform.h"

#include "engine/core/log.h"

#include <cerrno>
#include <cstring>
#include <vector>
#ifdef __EMSCRIPTEN__
#include <emscripten/em_asm.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

namespace eng {

void Platform::run_quit_hooks() {
    if (quit_hooks_ran_) return;
    quit_hooks_ran_ = true;
    for (auto& hook : quit_hooks_)
        hook();
}

void Platform::note_event(const PlatformEvent& e) {
    if (const auto* f = std::get_if<WindowFocusEvent>(&e)) focused_ = f->focused;
    if (std::holds_alternative<QuitEvent>(e)) quit_requested_ = true;
}

bool url_allowed(std::string_view url) {
    static constexpr std::string_view kSchemes[] = {"http://", "https://", "market://"};
    bool scheme_ok = false;
    for (auto s : kSchemes) {
        if (url.size() > s.size() && url.substr(0, s.size()) == s) scheme_ok = true;
    }
    if (!scheme_ok) return false;
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool launch_url(const std::string& url) {
    if (!url_allowed(url)) {
        log_warn("platform: refused to open link (only http, https and market links): ", url);
        return false;
    }
#ifdef __EMSCRIPTEN__
    // A new tab, with no way back into this page.
    MAIN_THREAD_EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener,noreferrer'); },
                       url.c_str());
    return true;
#else
    // posix_spawnp runs xdg-open directly; the url is one argv entry, never parsed by a shell.
    // The child is not waited for; earlier ones that have finished are reaped here (only our
    // own, so no other part of the process loses its children's status).
    static std::vector<pid_t> children;
    std::erase_if(children, [](pid_t c) { return waitpid(c, nullptr, WNOHANG) != 0; });
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        log_warn("platform: could not start xdg-open for ", url, ": ", std::strerror(rc));
        return false;
    }
    children.push_back(pid);
    return true;
#endif
}

} // namespace eng
