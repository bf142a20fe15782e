#include "game/app/GameApp.h"

int main(int argc, char** argv) { return slapduel::RunGame(argc, argv); }
