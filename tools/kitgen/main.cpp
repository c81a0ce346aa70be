// kitgen: makes the sample content kit.
//   kitgen FOLDER             writes the kit below FOLDER (normally "assets")
//   kitgen --check FOLDER     makes the kit in memory and compares it with FOLDER byte for byte
//   kitgen --sheets FOLDER    writes an enlarged contact sheet of every atlas, for looking at the art
#include "tools/kitgen/Kit.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--check")
    {
        KitOutput out;
        if (!buildKit(out))
            return 1;
        if (!out.compareWith(argv[2]))
        {
            std::fprintf(stderr, "kitgen: %s is not the generator's output; run kitgen %s\n", argv[2], argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--sheets")
    {
        KitOutput out;
        return buildContactSheets(out) && out.writeTo(argv[2]) ? 0 : 1;
    }
    if (argc != 2 || argv[1][0] == '-')
    {
        std::fprintf(stderr, "usage: kitgen FOLDER | kitgen --check FOLDER | kitgen --sheets FOLDER\n");
        return 2;
    }
    KitOutput out;
    if (!buildKit(out) || !out.writeTo(argv[1]))
        return 1;
    std::printf("kitgen: %zu files written below %s\n", out.getFiles().size(), argv[1]);
    // Files the generator no longer makes are left for the user to remove; they are listed above.
    return out.compareWith(argv[1]) ? 0 : 1;
}
