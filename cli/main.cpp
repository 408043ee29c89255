// quillmo-cli: erase and HD from the command line.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: quillmo-cli erase|hd ...\n");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "quillmo-cli: unknown command '%s'\n", argv[1]);
    return 2;
}
