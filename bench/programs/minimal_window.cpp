// The least a window client does before it talks to its server: opens an SDL window of the
// given size, presents one frame through the window surface (without GL), connects to 127.0.0.1 PORT and
// says so ("x\n"), then waits for the other end to close. bench_window_client times it.
#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char **argv) {
    if (argc < 4) return 2;
    const int port = std::atoi(argv[1]), w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); // the window surface as it is, no GL
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
    SDL_Window *window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_SHOWN);
    if (!window) return 1;
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (!surface) return 1;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
    SDL_UpdateWindowSurface(window);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons((uint16_t)port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) return 1;
    if (write(fd, "x\n", 2) != 2) return 1;
    char c;
    while (read(fd, &c, 1) > 0) {
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
