/*
 * Finds out whether this computer's firewall lets others reach a TCP port and, if it is closed,
 * passes on advice with the command that opens it. TFirewallCheck runs a probe on its own thread,
 * since the probe may block, and queues the advice to the user-interface thread. The system probe
 * asks firewalld over D-Bus first and turns to the ufw files when that gives no clear answer. The
 * probe factory is shared, so it is reached under a lock.
 */
#include "app/shell/FirewallCheck.h"

#include "app/shell/UfwRules.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMetaObject>

#include <fstream>
#include <sstream>
#include <utility>

namespace calyra {

namespace {

constexpr const char* kFirewalldService = "org.fedoraproject.FirewallD1";
constexpr const char* kFirewalldPath = "/org/fedoraproject/FirewallD1";

std::string FirewalldRule(int port) {
    const std::string p = std::to_string(port);
    // With --permanent only the stored configuration changes; the reload puts it into effect. Port
    // 5000 gives --add-port=5000/tcp.
    return "firewall-cmd --permanent --add-port=" + p + "/tcp && firewall-cmd --reload";
}

std::string UfwRule(int port) {
    return "ufw allow " + std::to_string(port) + "/tcp";
}

// The reply of one bounded call; an error reply when it failed or timed out.
QDBusMessage Call(QDBusConnection& bus, const QDBusMessage& message,
                  std::chrono::milliseconds timeout) {
    return bus.call(message, QDBus::Block, static_cast<int>(timeout.count()));
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    // An empty file still counts as read and gives an empty text. False means that it could not be
    // opened or that reading broke off.
    return !in.bad();
}

std::mutex& FactoryLock() {
    static std::mutex lock;
    return lock;
}

TFirewallProbeFactory& Factory() {
    static TFirewallProbeFactory factory;
    return factory;
}

} // namespace

TFirewallState TFirewalldProbe::Query(int port) {
    TFirewallState state;
    QDBusConnection bus = QDBusConnection::systemBus();
    // Every early return of the untouched state means that no answer was found, which is kept
    // apart from Off.
    if (!bus.isConnected()) {
        return state;
    }
    // This asks the bus itself whether firewalld is running. A call to the service's own name
    // could have the bus start it.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << QString::fromLatin1(kFirewalldService);
    const QDBusMessage owner = Call(bus, hasOwner, Timeout);
    if (owner.type() != QDBusMessage::ReplyMessage || owner.arguments().isEmpty()) {
        return state;
    }
    if (!owner.arguments().first().toBool()) {
        state.State = TFirewallState::Off;
        return state;
    }
    // A port is queried within a zone, so the default zone is fetched first and passed on.
    const QDBusMessage zone =
        Call(bus,
             QDBusMessage::createMethodCall(
                 QString::fromLatin1(kFirewalldService), QString::fromLatin1(kFirewalldPath),
                 QString::fromLatin1(kFirewalldService), QStringLiteral("getDefaultZone")),
             Timeout);
    if (zone.type() != QDBusMessage::ReplyMessage || zone.arguments().isEmpty()) {
        return state;
    }
    QDBusMessage queryPort = QDBusMessage::createMethodCall(
        QString::fromLatin1(kFirewalldService), QString::fromLatin1(kFirewalldPath),
        QString::fromLatin1(kFirewalldService) + QStringLiteral(".zone"),
        QStringLiteral("queryPort"));
    queryPort << zone.arguments().first().toString() << QString::number(port)
              << QStringLiteral("tcp");
    const QDBusMessage open = Call(bus, queryPort, Timeout);
    if (open.type() != QDBusMessage::ReplyMessage || open.arguments().isEmpty()) {
        return state;
    }
    state.State =
        open.arguments().first().toBool() ? TFirewallState::PortOpen : TFirewallState::PortClosed;
    state.Rule = FirewalldRule(port);
    return state;
}

TFirewallState TUfwProbe::Query(int port) {
    TFirewallState state;
    std::string config;
    if (!ReadFile(Folder + "/ufw/ufw.conf", config)) {
        state.State = TFirewallState::Off; // no ufw here
        return state;
    }
    if (UfwConfigValue(config, "ENABLED") != "yes") {
        state.State = TFirewallState::Off;
        return state;
    }
    // Set before the remaining checks, so open and unknown results carry the rule too.
    // FirewallAdvice uses it for a closed port only.
    state.Rule = UfwRule(port);
    std::string defaults;
    // When incoming traffic is accepted by default, the port counts as open without a look at the
    // rules.
    if (ReadFile(Folder + "/default/ufw", defaults) &&
        UfwConfigValue(defaults, "DEFAULT_INPUT_POLICY") == "ACCEPT") {
        state.State = TFirewallState::PortOpen;
        return state;
    }
    std::string rules;
    if (!ReadFile(Folder + "/ufw/user.rules", rules)) {
        return state; // Unknown: the rules are not ours to read
    }
    state.State =
        UfwRulesAllow(rules, port) ? TFirewallState::PortOpen : TFirewallState::PortClosed;
    return state;
}

TFirewallState TSystemFirewallProbe::Query(int port) {
    TFirewalldProbe firewalld;
    const TFirewallState state = firewalld.Query(port);
    // Only a definite answer from firewalld ends the search. After Off or an unknown state, the
    // result is entirely that of ufw.
    if (state.State == TFirewallState::PortOpen || state.State == TFirewallState::PortClosed) {
        return state;
    }
    TUfwProbe ufw;
    return ufw.Query(port);
}

std::string FirewallAdvice(const TFirewallState& state, int port) {
    // Empty advice means that there is nothing to tell: an open port, a firewall that is off and
    // an unknown state all stay silent.
    if (state.State != TFirewallState::PortClosed || state.Rule.empty()) {
        return {};
    }
    return "The firewall of this computer does not let other computers reach its database server "
           "(TCP port " +
           std::to_string(port) +
           "), so they cannot connect to it.\n\n"
           "To let them connect, an administrator can open the port with:\n\n" +
           state.Rule;
}

TFirewallCheck::TFirewallCheck(std::unique_ptr<TFirewallProbe> probe, int port,
                               std::function<void(const std::string& advice)> onAdvice)
    : State(std::make_shared<Shared>()), OnAdvice(std::move(onAdvice)) {
    // The thread owns the probe and holds its own reference to the shared state, so a call still
    // queued after the check is gone can read Alive.
    Worker = std::thread([this, shared = State, probe = std::move(probe), port] {
        const std::string advice = probe ? FirewallAdvice(probe->Query(port), port) : std::string();
        QCoreApplication* app = QCoreApplication::instance();
        if (advice.empty() || !app) {
            return;
        }
        // Handed over on the user-interface thread, where the destructor
        // also runs: the check stays alive while `Alive` is set.
        QMetaObject::invokeMethod(
            app,
            [this, shared, advice] {
                // Alive is tested first because OnAdvice is read through this, which is dangling
                // once the check is destroyed.
                if (shared->Alive && OnAdvice) {
                    OnAdvice(advice);
                }
            },
            Qt::QueuedConnection);
    });
}

TFirewallCheck::~TFirewallCheck() {
    // Clearing the flag silences a call that is already queued, and the wait keeps the members in
    // place until the thread has ended. It can last as long as the probe's query.
    State->Alive = false;
    Wait();
}

void TFirewallCheck::Wait() {
    if (Worker.joinable()) {
        Worker.join();
    }
}

TFirewallProbeFactory SetFirewallProbeFactory(TFirewallProbeFactory factory) {
    std::lock_guard<std::mutex> lock(FactoryLock());
    // Hands back the previous factory, so the caller can put it back later.
    return std::exchange(Factory(), std::move(factory));
}

std::unique_ptr<TFirewallProbe> MakeFirewallProbe() {
    {
        std::lock_guard<std::mutex> lock(FactoryLock());
        if (Factory()) {
            // The factory runs with the lock held, so it must not call SetFirewallProbeFactory or
            // MakeFirewallProbe itself, or it would block on the same mutex.
            return Factory()();
        }
    }
    return std::make_unique<TSystemFirewallProbe>();
}

} // namespace calyra
