// brevora: the message reader.
#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: brevora [configuration file [application name]]\n");
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("brevora %s\n", BREVORA_VERSION);
        return 0;
    }
    std::fprintf(stderr, " Can't open ctl file \n");
    return 3;
}
