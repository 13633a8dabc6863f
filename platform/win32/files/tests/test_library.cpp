// A library for the tests of libraryFunction to load, with one function of a known result.
extern "C" __declspec(dllexport) int quorlinTestAnswer() { return 42; }
