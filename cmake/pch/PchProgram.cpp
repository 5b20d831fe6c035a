// The program that builds the precompiled headers of the test programs; it
// has no code of its own and is never run.
int main() { return 0; }
