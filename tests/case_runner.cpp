// Runs one end-to-end case: the vesk command over a case folder, comparing standard output,
// standard error, exit status and any files the case expects.
//
// A case folder holds:
//   args             the command-line arguments, one per line (may be absent: no arguments)
//   stdin            bytes fed to standard input (absent: empty input)
//   env              NAME=VALUE lines added to the environment (HTML_VESK is always cleared)
//   expected.stdout  expected standard output (absent: must be empty)
//   expected.stderr  expected standard error (absent: must be empty)
//   expected.status  expected exit status (absent: 0)
//   expected.files/  files that must exist after the run, with exactly this content
//   absent.files     names, one per line, of files that must not exist after the run
//   times            "NAME ACCESS MODIFY" lines: file times (seconds since 1970) given to
//                    the copied files before the run
//   expected.times   "NAME ACCESS MODIFY" lines: file times that must hold after the run
// Every other file is copied into a fresh working folder in which the command runs, so a
// case may rewrite its inputs.
//
// With --windows LAUNCHER the command is a Windows program run through LAUNCHER (an
// emulator). The expected outputs are then read with the two differences that platform
// decides: the newline is CRLF (any line end may be CRLF where LF is expected, and the
// listings show the newline option as CRLF), and the platform word in the texts that name
// it is "Windows" where "Linux" is expected (with a title's underline following the title's
// length).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool readFile(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

std::vector<std::string> readLines(const fs::path& p) {
    std::vector<std::string> lines;
    std::string text;
    if (!readFile(p, text)) return lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Shows the first difference with a little context, bytes escaped.
std::string firstDifference(const std::string& want, const std::string& got) {
    size_t i = 0;
    while (i < want.size() && i < got.size() && want[i] == got[i]) ++i;
    auto show = [](const std::string& s, size_t at) {
        size_t from = at > 60 ? at - 60 : 0;
        std::string out;
        for (size_t k = from; k < s.size() && k < at + 60; ++k) {
            unsigned char c = s[k];
            if (c == '\n') out += "\\n";
            else if (c == '\r') out += "\\r";
            else if (c == '\t') out += "\\t";
            else if (c < 32 || c >= 127) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            } else out += char(c);
        }
        return out;
    };
    std::ostringstream ss;
    ss << "first difference at byte " << i << "\n  expected: " << show(want, i) << "\n  actual:   "
       << show(got, i) << "\n";
    return ss.str();
}

struct FileTimes {
    std::string name;
    long long access, modify;
};

std::vector<FileTimes> readTimes(const fs::path& p) {
    std::vector<FileTimes> all;
    for (auto& line : readLines(p)) {
        std::istringstream in(line);
        FileTimes t;
        if (in >> t.name >> t.access >> t.modify) all.push_back(t);
    }
    return all;
}

// Characters of a UTF-8 text (continuation bytes do not count).
size_t characters(const std::string& text) {
    size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

// What the expected text becomes on Windows: the platform word, "Windows" wherever
// "Linux" is expected (the version line, the generator meta, the help's title), and the
// platform's newline, CRLF, as the value of the newline option in the listings. A title's
// underline is as long as the title (at most 78 characters), so a rule of '=' or '-' right
// under a line that names the platform follows it.
std::string withWindowsWord(const std::string& text) {
    static const std::string linuxWord = "Linux", windowsWord = "Windows";
    std::string out;
    size_t start = 0;
    size_t titleBefore = 0, titleAfter = 0;  // lengths of the line just changed; 0 if none
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        size_t next = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(start, next - start);
        std::string body = line.substr(0, line.find_first_of("\r\n"));
        std::string ending = line.substr(body.size());
        // The listings show the newline option's value, whose default is the platform's.
        if (body.rfind("newline:", 0) == 0 || body.rfind("newline ", 0) == 0) {
            size_t at = body.find(" LF");
            bool value = at != std::string::npos && (at + 3 == body.size() || body[at + 3] == ' ');
            if (value) {
                bool padded = body.compare(at + 3, 2, "  ") == 0;
                body.replace(at + 1, padded ? 4 : 2, "CRLF");
            }
        }
        bool rule = !body.empty() && (body[0] == '=' || body[0] == '-') &&
                    body.find_first_not_of(body[0]) == std::string::npos;
        if (rule && titleBefore && body.size() == (titleBefore < 78 ? titleBefore : 78)) {
            body.assign(titleAfter < 78 ? titleAfter : 78, body[0]);
            titleBefore = 0;
        } else {
            size_t before = characters(body);
            bool changed = false;
            for (size_t at = 0; (at = body.find(linuxWord, at)) != std::string::npos; at += windowsWord.size()) {
                body.replace(at, linuxWord.size(), windowsWord);
                changed = true;
            }
            titleBefore = changed ? before : 0;
            titleAfter = changed ? characters(body) : 0;
        }
        out += body + ending;
        start = next;
    }
    return out;
}

// Equal but for line ends: each LF expected (one not already after a CR) may be CRLF.
bool sameButLineEnds(const std::string& want, const std::string& got) {
    size_t i = 0, j = 0;
    while (i < want.size() && j < got.size()) {
        bool loneLf = want[i] == '\n' && (i == 0 || want[i - 1] != '\r');
        if (loneLf && got[j] == '\r' && j + 1 < got.size() && got[j + 1] == '\n') {
            i += 1;
            j += 2;
        } else if (want[i++] != got[j++]) {
            return false;
        }
    }
    return i == want.size() && j == got.size();
}

}  // namespace

int main(int argc, char** argv) {
    const char* launcher = nullptr;  // set for a Windows command
    if (argc == 5 && strcmp(argv[1], "--windows") == 0) {
        launcher = argv[2];
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        fprintf(stderr, "usage: case_runner [--windows LAUNCHER] VESK CASE-FOLDER\n");
        return 2;
    }
    fs::path vesk = fs::absolute(argv[1]);
    fs::path caseDir = fs::absolute(argv[2]);

    char tmpl[] = "/tmp/vesk-case-XXXXXX";
    if (!mkdtemp(tmpl)) {
        perror("mkdtemp");
        return 2;
    }
    fs::path work = tmpl;
    for (auto& entry : fs::directory_iterator(caseDir)) {
        std::string name = entry.path().filename();
        if (name == "args" || name == "stdin" || name == "env" || name.rfind("expected.", 0) == 0 ||
            name == "absent.files" || name == "times")
            continue;
        fs::copy(entry.path(), work / name, fs::copy_options::recursive);
    }
    for (const FileTimes& t : readTimes(caseDir / "times")) {
        struct timespec times[2] = {{time_t(t.access), 0}, {time_t(t.modify), 0}};
        if (utimensat(AT_FDCWD, (work / t.name).c_str(), times, 0) != 0) {
            perror(t.name.c_str());
            return 2;
        }
    }

    std::vector<std::string> args = readLines(caseDir / "args");
    std::vector<std::string> env = readLines(caseDir / "env");
    fs::path outPath = work / ".stdout", errPath = work / ".stderr";
    fs::path inPath = caseDir / "stdin";

    pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 2;
    }
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(127);
        unsetenv("HTML_VESK");
        setenv("LANG", "C", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("HOME", work.c_str(), 1);
        for (auto& e : env) {
            auto eq = e.find('=');
            if (eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
        }
        // The emulator keeps HOME for itself and hands a Windows program WINEHOME as HOME.
        if (launcher) setenv("WINEHOME", getenv("HOME"), 1);
        if (!freopen(fs::exists(inPath) ? inPath.c_str() : "/dev/null", "rb", stdin)) _exit(127);
        if (!freopen(outPath.c_str(), "wb", stdout)) _exit(127);
        if (!freopen(errPath.c_str(), "wb", stderr)) _exit(127);
        std::vector<char*> av;
        if (launcher) {
            av.push_back(const_cast<char*>(launcher));
            av.push_back(const_cast<char*>(vesk.c_str()));
        } else {
            av.push_back(const_cast<char*>("vesk"));
        }
        for (auto& a : args) av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        if (launcher)
            execvp(launcher, av.data());
        else
            execv(vesk.c_str(), av.data());
        _exit(127);
    }
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
    }
    int status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);

    bool ok = true;
    auto compare = [&](const char* what, const fs::path& expected, const fs::path& actual) {
        std::string want, got;
        readFile(expected, want);
        readFile(actual, got);
        if (launcher) want = withWindowsWord(want);
        bool same = launcher ? sameButLineEnds(want, got) : want == got;
        if (!same) {
            ok = false;
            std::cout << what << " differs: " << firstDifference(want, got);
            std::cout << "---- actual " << what << " ----\n" << got << "\n---- end ----\n";
        }
    };
    compare("standard output", caseDir / "expected.stdout", outPath);
    compare("standard error", caseDir / "expected.stderr", errPath);

    std::string statusText;
    int wantStatus = readFile(caseDir / "expected.status", statusText) ? atoi(statusText.c_str()) : 0;
    if (status != wantStatus) {
        ok = false;
        std::cout << "exit status " << status << ", expected " << wantStatus << "\n";
    }
    // Before anything reads the files, which may move their access times.
    for (const FileTimes& t : readTimes(caseDir / "expected.times")) {
        struct stat st;
        if (stat((work / t.name).c_str(), &st) != 0) {
            ok = false;
            std::cout << "file " << t.name << " has no times: it does not exist\n";
        } else if (st.st_atim.tv_sec != t.access || st.st_mtim.tv_sec != t.modify) {
            ok = false;
            std::cout << "file " << t.name << " has times " << st.st_atim.tv_sec << " " << st.st_mtim.tv_sec
                      << ", expected " << t.access << " " << t.modify << "\n";
        }
    }
    fs::path files = caseDir / "expected.files";
    if (fs::is_directory(files)) {
        for (auto& entry : fs::recursive_directory_iterator(files)) {
            if (!entry.is_regular_file()) continue;
            fs::path rel = fs::relative(entry.path(), files);
            if (!fs::exists(work / rel)) {
                ok = false;
                std::cout << "expected file " << rel << " was not written\n";
                continue;
            }
            compare(rel.c_str(), entry.path(), work / rel);
        }
    }
    for (auto& name : readLines(caseDir / "absent.files")) {
        if (!name.empty() && fs::exists(work / name)) {
            ok = false;
            std::cout << "file " << name << " should not exist\n";
        }
    }
    if (ok) fs::remove_all(work);
    else std::cout << "working folder kept: " << work << "\n";
    return ok ? 0 : 1;
}
