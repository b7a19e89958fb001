// Sizes of the WebAssembly build and the package, and the package's speed against the native
// command on the corpus, written as the WebAssembly section of BENCHMARKS.md:
//   node bindings/js/bench/throughput.mjs [--native build/vesk] [--repeat 7]
// Run after bindings/js/build.sh. Writes bindings/js/bench/results.md (which
// bench/run_benchmarks.sh appends to the file it writes) and puts the same section at the
// end of BENCHMARKS.md in place of the one there.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import { createRequire } from "node:module";

const here = path.dirname(fileURLToPath(import.meta.url));
const packageDir = path.resolve(here, "..");
const projectDir = path.resolve(packageDir, "../..");
const corpus = path.resolve(projectDir, "../shared/corpus");
const argument = (name, fallback) => {
    const at = process.argv.indexOf(name);
    return at > 0 ? process.argv[at + 1] : fallback;
};
const native = path.resolve(argument("--native", path.join(projectDir, "build/vesk")));
const repeat = Number(argument("--repeat", "7"));
const vesk = createRequire(import.meta.url)(path.join(packageDir, "dist/vesk.cjs"));
const dist = path.join(packageDir, "dist");

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const mb = (bytes) => bytes / 1e6;
const kib = (bytes) => (bytes / 1024).toFixed(0);
const environment = { ...process.env, LANG: "C" };
delete environment.HTML_VESK;

function seconds(f) {
    const start = process.hrtime.bigint();
    f();
    return Number(process.hrtime.bigint() - start) / 1e9;
}

// The three ways, taking turns, over one set of files: the native command and the package's
// command each as one process over all the files, and repair() over each file's bytes in
// this process (the module already loaded).
function measure(files) {
    const inputs = files.map((file) => fs.readFileSync(file));
    const bytes = inputs.reduce((sum, input) => sum + input.length, 0);
    const args = files;
    const run = (program, programArgs) => () => {
        const result = spawnSync(program, programArgs, { env: environment, maxBuffer: 1 << 30 });
        if (result.status === null || result.status > 2) throw new Error(program + " failed");
    };
    const nativeRun = run(native, args);
    const packageRun = run(process.execPath, [path.join(packageDir, "bin/vesk.js"), ...args]);
    const inProcess = () => { for (const input of inputs) vesk.repair(input); };
    inProcess();
    const times = { native: [], command: [], repair: [] };
    for (let round = 0; round < repeat; ++round) {
        times.native.push(seconds(nativeRun));
        times.command.push(seconds(packageRun));
        times.repair.push(seconds(inProcess));
    }
    return { files: files.length, bytes, native: median(times.native), command: median(times.command),
             repair: median(times.repair) };
}

function folder(name) {
    const dir = path.join(corpus, name);
    return fs.readdirSync(dir).sort().map((file) => path.join(dir, file));
}

function packedSizes() {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "vesk-js-size-"));
    try {
        const [packed] = JSON.parse(execFileSync("npm", ["pack", "--json", "--pack-destination", work],
                                                 { cwd: packageDir, encoding: "utf8" }));
        return { tarball: packed.size, unpacked: packed.unpackedSize, files: packed.entryCount };
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
}

const size = (file) => fs.statSync(file).size;
const gzipped = (file) => zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
const wasmFiles = ["vesk.wasm", "vesk-command.wasm"].map((name) => path.join(dist, name));
const scriptFiles = ["vesk.cjs", "vesk.browser.mjs", "vesk-command.js"].map((name) => path.join(dist, name));
const worker = path.join(projectDir, "web/lib/vesk-worker.js");
const packed = packedSizes();

const sets = [["pages/ (4 real pages)", folder("pages")], ["docs/ (40 documentation pages)", folder("docs")],
              ["html5lib/ (893 small documents)", folder("html5lib")]];
// One large document, where starting a process no longer counts: the pages one after
// another to about 10 MB.
const large = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "vesk-js-large-")), "pages.html");
const pages = folder("pages").map((file) => fs.readFileSync(file));
const round = Buffer.concat(pages);
fs.writeFileSync(large, Buffer.concat(Array(Math.ceil(10e6 / round.length)).fill(round)));
const rows = [...sets, ["the pages concatenated to 10 MB, one document", [large]]]
    .map(([label, files]) => ({ label, ...measure(files) }));
fs.rmSync(path.dirname(large), { recursive: true, force: true });
const versionRun = (program, args) => median(Array.from({ length: repeat }, () =>
    seconds(() => spawnSync(program, [...args, "-v"], { env: environment }))));
const startup = versionRun(process.execPath, [path.join(packageDir, "bin/vesk.js")]);
const nativeStartup = versionRun(native, []);
const nativeVersion = execFileSync(native, ["-v"], { encoding: "utf8" }).trim();
const nativeBuild = (() => {
    const cache = path.join(path.dirname(native), "CMakeCache.txt");
    const found = fs.existsSync(cache) && /^CMAKE_BUILD_TYPE:STRING=(.*)$/m.exec(fs.readFileSync(cache, "utf8"));
    return path.relative(projectDir, native) + (found ? ", " + found[1] : "");
})();
const corpusFiles = sets.reduce((sum, [, files]) => sum + files.length, 0);

const lines = [];
const say = (text = "") => lines.push(text);
say("## WebAssembly and the JavaScript package");
say();
say("The library built for WebAssembly with Debian's emscripten (`bindings/js/build.sh`, Release,");
say("`-O3`) and the npm package put together from it (`bindings/js/`); the playground page (`web/`)");
say("runs the same module in a worker. Measured on " + new Date().toISOString().slice(0, 10) + ", " +
    os.cpus().length + " cores, node " + process.version + ", against");
say("`" + nativeVersion + "` (" + nativeBuild + "), with");
say("`node bindings/js/bench/throughput.mjs --repeat " + repeat + "`.");
say();
say("### Sizes");
say();
say("| file | bytes | KiB | gzip -9 KiB |");
say("|---|---:|---:|---:|");
for (const file of [...wasmFiles, ...scriptFiles, worker])
    say(`| ${path.relative(projectDir, file)} | ${size(file)} | ${kib(size(file))} | ${kib(gzipped(file))} |`);
say(`| the packed package (\`npm pack\`, ${packed.files} files) | ${packed.tarball} | ${kib(packed.tarball)} | (is gzip) |`);
say(`| the package installed (unpacked) | ${packed.unpacked} | ${kib(packed.unpacked)} | |`);
say();
say("`vesk.wasm` is the library behind `repair()` (no file system, no threads, no converter);");
say("`vesk-command.wasm` is the command, console included, over node's access to the host's files.");
say("The playground's worker carries `vesk.wasm` inlined in base64, so that the page works opened from a file.");
say();
say("### Throughput on the corpus");
say();
say("Default options. The native command and the package's command (`node bin/vesk.js`, WebAssembly loaded");
say("and compiled at each start) each run as one process over all the files of a set, output and messages");
say("to pipes; `repair()` takes each file's bytes in a node process that has loaded the");
say(`module. Median of ${repeat} rounds, the three taking turns; MB/s over the input bytes (1 MB = 10^6 bytes).`);
say();
say("| files | count | MB | native command s | MB/s | package command s | MB/s | repair() in node s | MB/s | repair() / native |");
say("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|");
for (const r of rows)
    say(`| ${r.label} | ${r.files} | ${mb(r.bytes).toFixed(2)} | ${r.native.toFixed(3)} | ${(mb(r.bytes) / r.native).toFixed(1)} | ` +
        `${r.command.toFixed(3)} | ${(mb(r.bytes) / r.command).toFixed(1)} | ${r.repair.toFixed(3)} | ` +
        `${(mb(r.bytes) / r.repair).toFixed(1)} | ${(r.native / r.repair).toFixed(2)}x |`);
say();
say("The last column is the speed of `repair()` over that of the native command (below 1: slower).");
say("The package's command pays node's start and the compilation of the module on every run: `vesk -v`");
say("alone takes " + startup.toFixed(3) + " s there, " + nativeStartup.toFixed(3) + " s natively.");
say();
say("### Equal to the native command");
say();
say(`\`bindings/js/test/corpus.test.mjs\` (in \`.ci/run\`) runs every file of the corpus (${corpusFiles} files) under`);
say("three option sets (defaults; indent, wrap 100, XHTML, clean; accessibility level 3, force-output, body");
say("only, upper case, numeric entities): `repair()` must give the document, the messages (key, level,");
say("line, column, text) and the status the native command gives for the same bytes on its standard");
say("input, and `bin/vesk.js` over all the files must print the same standard output and standard error");
say("and exit with the same status as the native command over them. The generator `meta` names the");
say("platform (\"WebAssembly\", \"Linux\"): documents are compared with that word made the same, and the set");
say("with wrap 100 leaves the `meta` out (`vesk-mark: no`), since the longer word moves its line breaks");
say("there. `bindings/js/test/command.test.mjs` compares the two commands case by case (files, standard");
say("input, `-o`, `-m`, `--check`, `--message-format json`, configuration files, bad options, exit");
say("statuses) and the files they leave.");
say();
say("### In the browser");
say();
say("`web/test/playground.test.mjs` (in `.ci/run`) drives the playground in Debian's headless Chromium");
say("with puppeteer-core: a pasted document repaired as the package repairs it, a message that moves the");
say("caret to its line and column, an option from the panel, a shared link restoring document and options,");
say("a link whose document carries a script and an `onerror` handler (neither runs, in the page nor in the");
say("sandboxed preview, and no element of it reaches the page), the page opened from a file, a 2 MB");
say("document repaired while the page goes on answering, and the package's browser build loaded with");
say("`init()`. Its screenshot is `build-wasm/artifacts/playground.png`.");
say();

const section = lines.join("\n");
fs.writeFileSync(path.join(here, "results.md"), section);
const benchmarks = path.join(projectDir, "BENCHMARKS.md");
const text = fs.readFileSync(benchmarks, "utf8");
const at = text.indexOf("## WebAssembly and the JavaScript package");
fs.writeFileSync(benchmarks, (at >= 0 ? text.slice(0, at) : text.replace(/\n*$/, "\n\n")) + section);
console.log(section);
