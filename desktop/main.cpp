// The desktop app: a window that runs the game.
int main() { return 0; }
