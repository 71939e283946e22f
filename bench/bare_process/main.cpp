// A bare Beast server as a process of its own, for the start-up benchmark: it listens on the
// loopback port given as its argument and answers GET /api/health until it is ended.

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "../bare_beast_server.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    zv::bench::FixedAnswer answer{
        200, {{"Content-Type", "application/json"}}, R"({"code":0,"data":"ok","message":"ok"})"};
    zv::bench::BareBeastServer server(std::move(answer), 1,
                                      zv::bench::BareBeastServer::kDefaultBodyLimit,
                                      static_cast<std::uint16_t>(std::atoi(argv[1])));
    while (true) pause();
}
