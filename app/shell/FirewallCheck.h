#pragma once

// Whether this computer's firewall lets other seats reach the database
// server it serves, and what to tell the user when it does not.
//
// The program changes no firewall rule and asks for no privileges: it
// only looks (firewalld over the system bus, else ufw's rule files) and,
// when a firewall is on and the server's port is not open, tells the user
// once per start which rule an administrator can add. Every look is
// bounded in time and runs away from the user-interface thread; a probe
// that fails or cannot tell says nothing.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace calyra {

struct TFirewallState {
    enum Answer {
        Unknown,    // the firewall could not be asked (or did not answer in time)
        Off,        // no firewall is on
        PortOpen,   // a firewall is on and lets the port in
        PortClosed, // a firewall is on and the port is not open
    };
    Answer State = Unknown;
    // The rule that would open the port ("firewall-cmd ..." or "ufw ...").
    std::string Rule;
};

// One way of asking the computer's firewall about a TCP port.
class TFirewallProbe {
public:
    virtual ~TFirewallProbe() = default;
    // Must come back within a few seconds whatever happens.
    virtual TFirewallState Query(int port) = 0;
};

// firewalld, over the system bus: its default zone's ports. Unknown when
// there is no system bus; Off when firewalld is not on it.
class TFirewalldProbe : public TFirewallProbe {
public:
    explicit TFirewalldProbe(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000))
        : Timeout(timeout) {}
    TFirewallState Query(int port) override;

private:
    std::chrono::milliseconds Timeout;
};

// ufw, from its files under `folder` (normally /etc): "ufw/ufw.conf" says
// whether it is enabled, "default/ufw" its incoming policy and
// "ufw/user.rules" the user's rules. Unknown when the rules cannot be read
// (they are often readable by root alone); Off when ufw is not installed or
// not enabled.
class TUfwProbe : public TFirewallProbe {
public:
    explicit TUfwProbe(std::string folder = "/etc") : Folder(std::move(folder)) {}
    TFirewallState Query(int port) override;

private:
    std::string Folder;
};

// firewalld first; when it is not on, ufw.
class TSystemFirewallProbe : public TFirewallProbe {
public:
    TFirewallState Query(int port) override;
};

// The message for the user, or empty when there is nothing to say (no
// firewall, the port open, or no answer).
std::string FirewallAdvice(const TFirewallState& state, int port);

// Runs a probe on a thread of its own and hands its advice to
// `onAdvice` on the user-interface thread (only when there is advice, and
// only while this object lives). The destructor waits for the probe, whose
// calls are bounded.
class TFirewallCheck {
public:
    TFirewallCheck(std::unique_ptr<TFirewallProbe> probe, int port,
                   std::function<void(const std::string& advice)> onAdvice);
    ~TFirewallCheck();
    TFirewallCheck(const TFirewallCheck&) = delete;
    TFirewallCheck& operator=(const TFirewallCheck&) = delete;

    // Waits until the probe has answered; its advice, if any, is then
    // queued for the user-interface thread.
    void Wait();

private:
    // Read and written on the user-interface thread only.
    struct Shared {
        bool Alive = true;
    };
    std::shared_ptr<Shared> State;
    std::function<void(const std::string&)> OnAdvice;
    std::thread Worker;
};

// The probe the program uses; tests put their own in its place.
using TFirewallProbeFactory = std::function<std::unique_ptr<TFirewallProbe>()>;
TFirewallProbeFactory SetFirewallProbeFactory(TFirewallProbeFactory factory);
std::unique_ptr<TFirewallProbe> MakeFirewallProbe();

} // namespace calyra
