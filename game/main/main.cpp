// The program's entry: the game's classes, the command line, then the game's main function.
#include "engine/platform/SystemText.h"
#include "game/main/GameClasses.h"
#include "game/shell/GameApplication.h"

int main(int argc, char** argv)
{
    addGameClasses();
    Array<StringW> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(fromUtf8(argv[i]));
    return gameMain(arguments);
}
