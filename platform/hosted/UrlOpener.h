#pragma once
// Opening a web address in the user's browser. The embedded opener hands the
// address to the desktop's opener program (xdg-open) as the single argument of
// a new process, never through a shell; tests install a recorder.
#include <string>
#include <vector>

namespace platform {

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // True when the address was handed on.
    virtual bool Open(const std::string& url) = 0;
};

class DesktopUrlOpener : public IUrlOpener {
public:
    // Only http and https addresses without spaces or control characters go
    // out; anything else is refused with an error in the developer log.
    bool Open(const std::string& url) override;

    // The opener program: a name looked up in PATH, or a path.
    std::string program = "xdg-open";
};

class RecordingUrlOpener : public IUrlOpener {
public:
    bool Open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

class UrlOpener {
public:
    // The opener in use: the one installed, or the embedded desktop opener.
    static IUrlOpener& Current();
    // Null goes back to the embedded opener (not owned).
    static void Install(IUrlOpener* opener);
    static DesktopUrlOpener& Embedded();

    // An absolute http or https address with a host, free of spaces and control characters.
    static bool IsWebAddress(const std::string& url);
};

}  // namespace platform
