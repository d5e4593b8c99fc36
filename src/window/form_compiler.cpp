// vxformc TEXT OUTPUT: compiles one form text into the compiled form that
// the executables carry as a form resource. Runs on the build machine.

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "window/form_binary.hpp"
#include "window/form_text.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: vxformc TEXT OUTPUT\n", stderr);
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the file");
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const std::string compiled = vx::window::compileForm(vx::window::parseFormText(text));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        if (!out.write(compiled.data(), static_cast<std::streamsize>(compiled.size())) || !out.flush())
            throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "vxformc: %s: %s\n", argv[1], failure.what());
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
