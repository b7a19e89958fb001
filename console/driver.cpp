// The argument loop of the vesk command.
//
// Arguments are processed strictly left to right: switches change options for every later
// file, each file name runs the whole pipeline once (a folder's name once for each document
// under it), and standard input is read when no argument remains. Informational switches
// print their listing and end the run at once.
#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "listings.h"
#include "vesk/vesk.h"

namespace vesk::console {

namespace {

// Folds only A to Z, by adding 32, so the result does not depend on the locale. Both strings must
// end at the same place: "Quiet" equals "quiet", but "help" differs from "help-env" because the
// terminator meets a '-'. Neither pointer may be null.
bool sameWord(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b + 32) : *b;
        if (x != y) return false;
        if (!x) return true;
    }
}

// File names compare ignoring case where the file system does so.
bool sameFileName(const char* a, const char* b) {
#ifdef _WIN32
    return sameWord(a, b);
#else
    return strcmp(a, b) == 0;
#endif
}

// Stops at the first match. Whole words are compared, so "xml" does not catch "xml-help" and the
// longer switch still reaches its own branch.
template <typename... Words>
bool isOneOf(const char* w, Words... words) {
    return (sameWord(w, words) || ...);
}

struct Driver {
    Document* doc = nullptr;
    FILE* messages = stderr;     // where the driver prints its own complaints
    char* errorFileName = nullptr;
    unsigned long errorTotal = 0;
    unsigned long warningTotal = 0;
    // The exit status counts the warnings of documents written and, for documents checked
    // with check-formatted, those that would change instead.
    unsigned long uncheckedWarningTotal = 0;
    unsigned long changedTotal = 0;
    // The document's accessibility count runs over the whole run: what the last document
    // counted it at, so that each document adds what it found.
    unsigned long accessSeen = 0;
    // An input that could not be read at all: the run failed for it, whatever the counts say.
    bool unreadableInput = false;
    // Documents checked (--check) and written back (-m), for the closing count: how many
    // would change or changed, how many did not, and how many had errors or were not read.
    struct Tally {
        unsigned long changed = 0, unchanged = 0, failed = 0;
        unsigned long total() const { return changed + unchanged + failed; }
    };
    Tally checked, writtenBack;
    // The sum of n and i stays at argc + 1, since consume moves both by the same count. So argv[i]
    // is a real argument while n is at least 2.
    int n = 0;                   // remaining argument count, including the program name
    int i = 1;                   // index of the next argument
    char** argv = nullptr;

    ~Driver() { free(errorFileName); }

    void consume(int count) {
        n -= count;
        i += count;
    }
    // Three because n counts the program name, the switch and its value. For "vesk -wrap 80", n is
    // 3 and i is 1, so the value is argv[2]. The value is not examined: a following switch or file
    // name counts as one too.
    bool hasValue() const { return n >= 3; }
    const char* value() const { return argv[i + 1]; }

    // The old copy is freed before the new one is made, so name must not point into errorFileName.
    void rememberErrorFile(const char* name) {
        free(errorFileName);
        errorFileName = strdup(name);
    }

    // The name is remembered even when opening fails, so checkErrorFile does not try the same name
    // again after every option. On failure the driver's messages stay on the stream they had.
    void openErrorFile(const char* name) {
        rememberErrorFile(name);
        if (FILE* f = openMessageFile(doc, name)) messages = f;
    }

    // After a configuration file and after each successful --name value pair.
    void checkErrorFile() {
        const char* wanted = getOptionText(doc, OptErrorFile);
        if (!wanted || !*wanted) return;
        if (!errorFileName || !sameFileName(wanted, errorFileName)) {
            // The copy keeps the name valid while the file is opened, whatever happens meanwhile
            // to the option text it came from.
            char* copy = strdup(wanted);
            openErrorFile(copy);
            free(copy);
        }
    }

    // exit does not unwind the stack, so the Driver in runDriver is not destroyed and the document
    // has to be released here. Later arguments are not looked at and the status is 0, whatever
    // earlier files counted.
    [[noreturn]] void finishListing() {
        fflush(stdout);
        releaseDocument(doc);
        exit(0);
    }

    void setIndentAuto() {
        setOptionValue(doc, OptIndent, 2);
        // An earlier indent width of zero is reset, since indenting by nothing would show no
        // effect; any other width is kept.
        if (getOptionValue(doc, OptIndentSpaces) == 0) resetOption(doc, OptIndentSpaces);
    }

    // Reads, repairs, diagnoses and writes one input (standard input for no path) with d;
    // false when the input could not be read at all.
    static bool processInput(Document* d, const char* path) {
        // Works only on its arguments, not on the Driver, so batch threads can run it on the
        // documents they are given.
        bool fromStdin = path == nullptr;
        int status = fromStdin ? readFromStdin(d) : readFromFile(d, path);
        // Taken from the reading step alone: a later step that fails suppresses the output but
        // does not make the input count as unreadable.
        bool read = status >= 0;
        if (status >= 0) {
            status = repairAndTransform(d);
            if (status >= 0) status = reportDiagnostics(d);
        }
        // A status above 1 after the diagnostics is treated like a failed step, so nothing is
        // written unless force-output is set.
        if (status > 1 && !getOptionValue(d, OptForceOutput)) status = -1;
        if (status >= 0 && getOptionValue(d, OptMarkup)) {
            const char* outputFile = getOptionText(d, OptOutputFile);
            // Writing back comes before the output file, and standard output is last. Standard
            // input has no path to write back to, so it falls through to the other two.
            if (getOptionValue(d, OptWriteBack) && !fromStdin)
                writeToFile(d, path);
            else if (outputFile && *outputFile)
                writeToFile(d, outputFile);
            else
                writeToStdout(d);
        }
        return read;
    }

    void addTotals(Document* d, bool checking, bool read, bool fromFile) {
        if (!read) unreadableInput = true;
        unsigned warnings = unsigned(documentWarningCount(d));
        unsigned errors = unsigned(documentErrorCount(d));
        errorTotal += errors;
        warningTotal += warnings;
        // Accessibility findings raise the exit status as warnings do, as they raise the
        // library's status.
        unsigned long access = unsigned(documentAccessWarningCount(d));
        unsigned long found = access >= accessSeen ? access - accessSeen : 0;
        accessSeen = access;
        if (!checking) uncheckedWarningTotal += warnings + found;
        if (checking && documentWouldChange(d)) ++changedTotal;
        Tally* tally = checking ? &checked : fromFile && getOptionValue(d, OptWriteBack) ? &writtenBack : nullptr;
        if (!tally) return;
        if (!read || errors > 0)
            ++tally->failed;
        else if (documentWouldChange(d))
            ++tally->changed;
        else
            ++tally->unchanged;
    }

    void processDocument(const char* path) {
        bool checking = getOptionValue(doc, OptCheckFormatted) != 0;
        bool read = processInput(doc, path);
        addTotals(doc, checking, read, path != nullptr);
    }

    // Files named one after another under the same options, on jobs threads: the batch
    // gives each the setup, the messages, the writes and the totals of its turn.
    struct FileBatch {
        Driver* driver;
        char** paths;
        // One char per file rather than vector<bool>, whose packed bits would have threads writing
        // different files' results to the same memory.
        std::vector<char> read;  // per file, set by its processing, counted in its turn
    };

    static void prepareFile(Document* d, unsigned k, void* data) {
        auto* batch = static_cast<FileBatch*>(data);
        if (getOptionValue(d, OptGnuEmacs)) setOptionText(d, OptGnuEmacsFile, batch->paths[k]);
    }
    static void processFile(Document* d, unsigned k, void* data) {
        auto* batch = static_cast<FileBatch*>(data);
        batch->read[k] = processInput(d, batch->paths[k]);
    }
    static void countFile(Document* d, unsigned k, void* data) {
        auto* batch = static_cast<FileBatch*>(data);
        batch->driver->addTotals(d, getOptionValue(d, OptCheckFormatted) != 0, batch->read[k] != 0, true);
    }

    void processFiles(char** paths, unsigned count, unsigned threads) {
        // The batch and its callbacks live on this stack frame, so the work must be finished by
        // the time processBatch returns.
        FileBatch batch{this, paths, std::vector<char>(count, 0)};
        BatchCallbacks callbacks{prepareFile, processFile, countFile, &batch};
        processBatch(doc, count, threads, &callbacks);
    }

    // Files named together, with each folder among them standing for the documents under
    // it, in place. They are processed in runs, so that a walk of many folders holds no more
    // than a run of names, and so that what the driver says of a folder comes in its place.
    std::vector<std::string> pending;
    static constexpr size_t RunLength = 4096;

    void processPending() {
        if (pending.empty()) return;
        if (pending.size() > 1) {
            unsigned threads = jobThreads();
            if (threads > 1) {
                std::vector<char*> paths;
                for (std::string& path : pending) paths.push_back(path.data());
                processFiles(paths.data(), unsigned(paths.size()), threads);
                pending.clear();
                return;
            }
        }
        for (std::string& path : pending) {
            if (getOptionValue(doc, OptGnuEmacs)) setOptionText(doc, OptGnuEmacsFile, path.c_str());
            processDocument(path.c_str());
        }
        pending.clear();
    }

    // One of the driver's complaints about a folder, in its place among the documents'
    // messages: the run fails for it, as for an input that cannot be read.
    void reportFolder(unsigned code, const char* folder) {
        processPending();
        const char* format = getString(code);
        std::vector<char> text(strlen(format) + strlen(folder) + 1);
        snprintf(text.data(), text.size(), format, folder);
        writeFrontEndMessage(doc, messages, DocumentLevel, code, text.data());
        unreadableInput = true;
    }

    struct Walk {
        Driver* driver;
        bool unreadable = false;
    };
    static bool foundDocument(const char* path, void* data) {
        Driver* d = static_cast<Walk*>(data)->driver;
        d->pending.emplace_back(path);
        if (d->pending.size() >= RunLength) d->processPending();
        return true;
    }
    static void foundUnreadable(const char* path, void* data) {
        auto* walk = static_cast<Walk*>(data);
        walk->unreadable = true;
        walk->driver->reportFolder(TC_STRING_FOLDER_UNREADABLE, path);
    }
    static bool countUpToTwo(const char*, void* data) { return ++*static_cast<int*>(data) < 2; }

    // Whether documents go to the one output file: then a folder may hold only one.
    bool writingToOneFile() {
        const char* outputFile = getOptionText(doc, OptOutputFile);
        return outputFile && *outputFile && getOptionValue(doc, OptMarkup) && !getOptionValue(doc, OptWriteBack) &&
               !getOptionValue(doc, OptCheckFormatted);
    }

    void processNamed(char** names, int count) {
        bool xml = getOptionValue(doc, OptInputXml) != 0;
        for (int k = 0; k < count; ++k) {
            const char* name = names[k];
            if (writingToOneFile()) {
                int documents = 0;
                FolderWalk counting{countUpToTwo, nullptr, &documents};
                if (findDocuments(name, xml, &counting) > 1) {
                    reportFolder(TC_STRING_FOLDER_ONE_OUTPUT, name);
                    continue;
                }
            }
            Walk walk{this};
            FolderWalk callbacks{foundDocument, foundUnreadable, &walk};
            int found = findDocuments(name, xml, &callbacks);
            if (found == StatusNoFile)
                pending.emplace_back(name);  // a file, or no such thing: the read says which
            else if (found == 0 && !walk.unreadable)
                reportFolder(TC_STRING_FOLDER_EMPTY, name);
        }
        processPending();
    }

    // The closing count of documents checked or written back, when there were several.
    void reportTally(const Tally& tally, unsigned code) {
        if (tally.total() < 2 || getOptionValue(doc, OptQuiet)) return;
        char text[512];
        snprintf(text, sizeof text, getString(code), unsigned(tally.changed), unsigned(tally.unchanged),
                 unsigned(tally.failed));
        writeFrontEndMessage(doc, messages, SummaryLevel, code, text);
    }

    // The threads for files named together: the jobs option, 0 standing for every core.
    unsigned jobThreads() {
        uint64_t jobs = getOptionValue(doc, OptJobs);
        if (jobs == 0) return availableCores();
        // Capped before the 64-bit option value is narrowed to unsigned. A result of 1 makes run()
        // take the files one by one.
        return jobs > 1024 ? 1024 : unsigned(jobs);
    }

    void printVersion() {
        const char* platform = platformName();
        if (platform && *platform)
            printf(getString(TC_STRING_VERS_A), platform, libraryVersion());
        else
            printf(getString(TC_STRING_VERS_B), libraryVersion());
        printf("\n");
    }

    // A value for wrap or access: an unsigned number at the start of the value, or 0.
    void takeNumber(OptionId option) {
        // With nothing after the switch the option keeps its value.
        if (!hasValue()) {
            consume(1);
            return;
        }
        // Digits only (no sign, no blanks), capped like the integer option parser.
        const char* p = value();
        uint64_t number = 0;
        bool read = *p >= '0' && *p <= '9';
        for (; *p >= '0' && *p <= '9'; ++p) {
            number = number * 10 + uint64_t(*p - '0');
            // Capping at each digit keeps the next step, at most ten times the cap plus 9, well
            // inside 64 bits, however many digits follow.
            if (number > 0x7FFFFFFF) number = 0x7FFFFFFF;
        }
        setOptionValue(doc, option, read ? number : 0);
        // A value without a leading digit is left to be the next argument: "-wrap page.html" sets
        // wrap to 0 and then processes page.html. "80x" sets 80 and is used up whole.
        consume(read ? 2 : 1);
    }

    // Branches that take a value consume their own arguments and return; the plain ones fall
    // through to the single consume at the end.
    void handleSwitch(const char* a) {
        // Only one dash is skipped, so "--check" arrives as "-check". These words are tested
        // before the general "--name" branch, which would otherwise take them as option names.
        const char* w = a + 1;
        if (isOneOf(w, "xml")) {
            setOptionValue(doc, OptInputXml, 1);
        } else if (isOneOf(w, "asxml", "asxhtml")) {
            setOptionValue(doc, OptOutputXhtml, 1);
        } else if (isOneOf(w, "ashtml")) {
            setOptionValue(doc, OptOutputHtml, 1);
        } else if (isOneOf(w, "indent")) {
            setIndentAuto();
        } else if (isOneOf(w, "omit")) {
            setOptionValue(doc, OptOmitOptionalTags, 1);
        } else if (isOneOf(w, "upper")) {
            setOptionValue(doc, OptUppercaseTags, 1);
        } else if (isOneOf(w, "clean")) {
            setOptionValue(doc, OptClean, 1);
        } else if (isOneOf(w, "gdoc")) {
            setOptionValue(doc, OptGdoc, 1);
        } else if (isOneOf(w, "bare")) {
            setOptionValue(doc, OptBare, 1);
        } else if (isOneOf(w, "raw", "ascii", "latin0", "latin1", "utf8", "iso2022", "utf16le", "utf16be",
                           "utf16", "shiftjis", "big5", "mac", "win1252", "ibm858")) {
            setEncodingByName(doc, w);
        } else if (isOneOf(w, "numeric")) {
            setOptionValue(doc, OptNumericEntities, 1);
        } else if (isOneOf(w, "modify", "change", "update")) {
            setOptionValue(doc, OptWriteBack, 1);
        } else if (isOneOf(w, "errors")) {
            setOptionValue(doc, OptMarkup, 0);
        } else if (isOneOf(w, "quiet")) {
            setOptionValue(doc, OptQuiet, 1);
        } else if (isOneOf(w, "-check", "check")) {
            setOptionValue(doc, OptCheckFormatted, 1);
        } else if (isOneOf(w, "language", "lang")) {
            if (!hasValue()) {
                printf("%s\n", getString(TC_STRING_LANG_MUST_SPECIFY));
                consume(1);
                return;
            }
            const char* lang = value();
            if (sameWord(lang, "help")) {
                printLanguageHelp(doc);
                fflush(stdout);
                exit(0);
            }
            // An unknown language leaves the current one in force, and the message names both. The
            // value is consumed either way, so it is not mistaken for a file.
            if (!selectLanguage(lang)) {
                printf(getString(TC_STRING_LANG_NOT_FOUND), lang, currentLanguageName());
                printf("\n");
            }
            consume(2);
            return;
        } else if (isOneOf(w, "help", "-help", "h") || w[0] == '?') {
            printHelp(doc, argv[0]);
            finishListing();
        } else if (isOneOf(w, "xml-help")) {
            printXmlHelp(doc);
            finishListing();
        } else if (isOneOf(w, "xml-error-strings")) {
            printXmlErrorStrings(doc);
            finishListing();
        } else if (isOneOf(w, "xml-options-strings")) {
            printXmlOptionsStrings(doc);
            finishListing();
        } else if (isOneOf(w, "xml-strings")) {
            printXmlStrings(doc);
            finishListing();
        } else if (isOneOf(w, "help-config")) {
            printHelpConfig(doc);
            finishListing();
        } else if (isOneOf(w, "help-env")) {
            printHelpEnv(doc);
            finishListing();
        } else if (isOneOf(w, "help-option")) {
            if (hasValue())
                printHelpOption(doc, value());
            else
                printf("%s\n", getString(TC_STRING_MUST_SPECIFY));
            finishListing();
        } else if (isOneOf(w, "xml-config")) {
            printXmlConfig(doc);
            finishListing();
        } else if (isOneOf(w, "show-config")) {
            printShowConfig(doc);
            finishListing();
        } else if (isOneOf(w, "export-config")) {
            printExportConfig(doc);
            finishListing();
        } else if (isOneOf(w, "export-default-config")) {
            printExportDefaultConfig(doc);
            finishListing();
        } else if (isOneOf(w, "config")) {
            if (!hasValue()) {
                consume(1);
                return;
            }
            loadConfigFile(doc, value());
            checkErrorFile();
            consume(2);
            return;
        } else if (isOneOf(w, "output", "-output-file", "o")) {
            if (!hasValue()) {
                consume(1);
                return;
            }
            setOptionText(doc, OptOutputFile, value());
            consume(2);
            return;
        } else if (isOneOf(w, "file", "-file", "f")) {
            if (!hasValue()) {
                consume(1);
                return;
            }
            openErrorFile(value());
            consume(2);
            return;
        } else if (isOneOf(w, "wrap", "-wrap", "w")) {
            takeNumber(OptWrap);
            return;
        } else if (isOneOf(w, "version", "-version", "v")) {
            printVersion();
            finishListing();
        } else if (a[0] == '-' && a[1] == '-') {
            if (setOptionByName(doc, a + 2, hasValue() ? value() : nullptr)) {
                checkErrorFile();
                consume(2);
            } else {
                // Only the name is dropped when the option is refused; the word after it is then
                // read as an argument in its own right, perhaps as a file.
                consume(1);
            }
            return;
        } else if (isOneOf(w, "access")) {
            takeNumber(OptAccessibilityCheck);
            return;
        } else {
            // Whatever matched no word is read letter by letter, so "-quite" sets quiet, uppercase
            // tags and indent, complains about 't' and turns markup off. A lone "-" has no letters
            // and does nothing.
            handleLetters(w);
        }
        consume(1);
    }

    // A cluster of single-letter switches such as "-iqm".
    void handleLetters(const char* letters) {
        // Letters are case-sensitive, unlike the words. An unknown one is reported and the rest of
        // the cluster still applies.
        for (const char* p = letters; *p; ++p) {
            switch (*p) {
                case 'b': setOptionValue(doc, OptBare, 1); break;
                case 'c': setOptionValue(doc, OptClean, 1); break;
                case 'e': setOptionValue(doc, OptMarkup, 0); break;
                case 'g': setOptionValue(doc, OptGdoc, 1); break;
                case 'i': setIndentAuto(); break;
                case 'm': setOptionValue(doc, OptWriteBack, 1); break;
                case 'n': setOptionValue(doc, OptNumericEntities, 1); break;
                case 'q': setOptionValue(doc, OptQuiet, 1); break;
                case 'u': setOptionValue(doc, OptUppercaseTags, 1); break;
                default: {
                    char text[256];
                    snprintf(text, sizeof text, getString(TC_STRING_UNKNOWN_OPTION), *p);
                    writeFrontEndMessage(doc, messages, ConfigLevel, TC_STRING_UNKNOWN_OPTION, text);
                    break;
                }
            }
        }
    }

    int run(int argc, char** args) {
        argv = args;
        // No message callback: one that accepts every message changes nothing but makes the
        // library build a record of every message, shown or not, to hand to it.
        doc = createDocument();
        messages = stderr;
        switchConsoleToUtf8();
        bufferStandardError();

        if (const char* config = getenv("HTML_VESK")) {
            int result = loadConfigFile(doc, config);
            if (result != 0) {
                char text[4096];
                snprintf(text, sizeof text, getString(TC_MAIN_ERROR_LOAD_CONFIG), config, result);
                writeFrontEndMessage(doc, messages, ConfigLevel, TC_MAIN_ERROR_LOAD_CONFIG, text);
            }
        }

        n = argc;
        i = 1;
        while (n > 0) {
            if (n <= 1) {
                processDocument(nullptr);
                break;
            }
            const char* a = argv[i];
            if (a[0] != '-') {
                int files = 1;
                while (files < n - 1 && argv[i + files][0] != '-') ++files;
                processNamed(argv + i, files);
                consume(files);
                if (n <= 1) break;
                continue;
            }
            handleSwitch(a);
        }

        // The blank line that ends the text form; a line of the json form is an object.
        if (messages == stderr && errorTotal == 0 && !getOptionValue(doc, OptQuiet) &&
            getOptionValue(doc, OptMessageFormat) != MessageFormatJson)
            fprintf(stderr, "\n");
        if (errorTotal + warningTotal > 0) reportFootnotes(doc);
        reportGeneralInfo(doc);
        reportTally(checked, TC_STRING_CHECK_SUMMARY);
        reportTally(writtenBack, TC_STRING_MODIFY_SUMMARY);
        releaseDocument(doc);
        fflush(stdout);
        if (errorTotal > 0 || unreadableInput) return 2;
        if (uncheckedWarningTotal > 0 || changedTotal > 0) return 1;
        return 0;
    }
};

}  // namespace

// The error file name is freed when driver goes out of scope; listing switches exit inside run()
// and never return here.
int runDriver(int argc, char** argv) {
    Driver driver;
    return driver.run(argc, argv);
}

}  // namespace vesk::console
