// A stand-in for Java running ANAF's DUKIntegrator, named as the program's
// Java ("duk_java_path") in tests. It expects the validator's command line
// (-Djava.awt.headless=true -jar <root>/duk/DUKIntegrator.jar -v FORM xml
// result), appends its arguments to <root>/argv.log one per line with a
// blank line after each run, and acts out the scenario named in
// <root>/scenario (one word; "ok" when missing):
//   ok        result "Validare fara erori."
//   warnings  result of "A:" lines only, no "ok"
//   errors    result with "fara erori" and an "E:" line
//   fatal     result with an "F:" line
//   nofile    writes no result, prints a line on standard output
//   nonutf8   a result that is not UTF-8; the output says "Fisier fara erori"
//   endless   never ends (until killed)
//   stdin     fails unless standard input is at its end at once
// Like the kit it writes "<xml>.log" beside the declaration.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "expected 7 arguments, got " << argc - 1 << "\n";
    return 2;
  }
  const std::string jar = argv[3];
  const std::string root = jar.substr(0, jar.rfind("/duk/"));
  {
    std::ofstream log(root + "/argv.log", std::ios::app);
    for (int i = 1; i < argc; ++i) log << argv[i] << "\n";
    log << "\n";
  }
  std::string scenario = "ok";
  if (std::ifstream in(root + "/scenario"); in) in >> scenario;
  const std::string xml = argv[6];
  const std::string result = argv[7];
  std::ofstream(xml + ".log") << "log of " << argv[5] << "\n";
  // The declaration as the validator saw it, for the tests to compare.
  {
    std::ifstream in(xml, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::ofstream(root + "/last-input.xml", std::ios::binary) << ss.str();
  }
  auto write = [&](const std::string& text) { std::ofstream(result, std::ios::binary) << text; };
  if (scenario == "ok") {
    write("Validare fara erori.\n");
  } else if (scenario == "warnings") {
    write("A: Atentie: campul totalPlata_A este 0\r\nA: rand 9 necompletat\r\n");
  } else if (scenario == "errors") {
    write("Validare fara erori de structura\nE: cif invalid in campul cui\n");
  } else if (scenario == "fatal") {
    write("F: fisierul nu poate fi citit\n");
  } else if (scenario == "nofile") {
    std::cout << "Exception in thread main: java.lang.NoClassDefFoundError\nmore\n";
  } else if (scenario == "nonutf8") {
    write("Eroare \xFF\xFE\n");
    std::cout << "Fisier fara erori\n";
  } else if (scenario == "endless") {
    for (;;) pause();
  } else if (scenario == "stdin") {
    char c;
    if (read(0, &c, 1) != 0) return 3;
    write("ok\n");
  }
  return 0;
}
