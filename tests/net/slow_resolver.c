// Loaded with LD_PRELOAD by the network tests: a resolver that takes its time. Names ending in
// ".slow.test" take SLOW_RESOLVER_MS milliseconds (10 s unless set) and then resolve as 127.0.0.1;
// every such lookup appends a byte to the file SLOW_RESOLVER_MARK when that is set. Every other
// name goes to the real resolver at once.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

typedef int (*Resolve)(const char*, const char*, const struct addrinfo*, struct addrinfo**);

static int IsSlow(const char* node) {
    static const char suffix[] = ".slow.test";
    size_t n = node ? strlen(node) : 0, s = sizeof suffix - 1;
    return n >= s && strcmp(node + n - s, suffix) == 0;
}

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
    Resolve real = (Resolve)dlsym(RTLD_NEXT, "getaddrinfo");
    if (IsSlow(node)) {
        const char* mark = getenv("SLOW_RESOLVER_MARK");
        if (mark) {
            int fd = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            if (fd >= 0) {
                if (write(fd, "x", 1) != 1) {
                }
                close(fd);
            }
        }
        const char* ms = getenv("SLOW_RESOLVER_MS");
        long wait = ms ? atol(ms) : 10000;
        struct timespec left = {wait / 1000, (wait % 1000) * 1000000L};
        while (nanosleep(&left, &left) != 0) {
        }
        node = "127.0.0.1";
    }
    return real(node, service, hints, res);
}
