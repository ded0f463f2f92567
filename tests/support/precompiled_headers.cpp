// The program whose build compiles the precompiled headers the test executables share; it is
// never run.
int main() {
    return 0;
}
