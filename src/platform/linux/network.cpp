// The outgoing IPv4 address: a connected UDP socket only chooses a route, it sends nothing.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/platform.h"

namespace zv::platform {

namespace {
constexpr char kLoopback[] = "127.0.0.1";
constexpr char kRouteProbeAddress[] = "8.8.8.8";
constexpr std::uint16_t kRouteProbePort = 80;

[[nodiscard]] std::optional<std::string> local_address_towards_probe(int fd) {
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::nullopt;

    sockaddr_in probe{};
    probe.sin_family = AF_INET;
    probe.sin_port = htons(kRouteProbePort);
    if (inet_pton(AF_INET, kRouteProbeAddress, &probe.sin_addr) != 1) return std::nullopt;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&probe), sizeof probe) != 0)
        return std::nullopt;

    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &local.sin_addr, text, sizeof text)) return std::nullopt;
    return std::string(text);
}
}  // namespace

std::string outgoing_lan_ipv4() {
    int const fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kLoopback;
    auto address = local_address_towards_probe(fd);
    close(fd);
    return address.value_or(kLoopback);
}

}  // namespace zv::platform
