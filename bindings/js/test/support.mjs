// What the package's tests share: where things are, the native command to compare with,
// and the one difference allowed between the two builds' documents.
import fs from "node:fs";
import path from "node:path";
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";

export const packageDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
export const projectDir = path.resolve(packageDir, "../..");
export const corpusDir = path.resolve(projectDir, "../shared/corpus");
export const commandScript = path.join(packageDir, "bin/vesk.js");

// The native command: VESK_NATIVE_COMMAND, else the project's build/vesk; null without one
// (the comparisons are then skipped, unless VESK_REQUIRE_TOOLS is set, as .ci/run does).
export const nativeCommand = (() => {
    const given = process.env.VESK_NATIVE_COMMAND || path.join(projectDir, "build/vesk");
    if (fs.existsSync(given)) return given;
    if (process.env.VESK_REQUIRE_TOOLS) throw new Error("no native command at " + given);
    return null;
})();

// Every file of the corpus, in a fixed order; empty without the corpus.
export function corpusFiles() {
    if (!fs.existsSync(corpusDir)) return [];
    return ["pages", "html5lib", "docs"].flatMap((folder) => {
        const dir = path.join(corpusDir, folder);
        return fs.existsSync(dir) ? fs.readdirSync(dir).sort().map((name) => path.join(dir, name)) : [];
    });
}

// The builds name their platform ("Linux", "WebAssembly") in the generator meta, the
// version line and the title of the help; what they print is compared with that word made
// the same (the help's title with its underline).
export function samePlatform(bytes) {
    return Buffer.from(bytes).toString("latin1")
        .replace(/(HTML Vesk (?:for HTML5 )?for )(Linux|WebAssembly)( version)/g, "$1PLATFORM$3")
        .replace(/(Command Line Arguments for HTML Vesk for )(Linux|WebAssembly):\n=+\n/g, "$1PLATFORM:\n");
}

// The environment of the commands compared: English messages, no configuration file.
export function commandEnvironment(extra = {}) {
    const env = { ...process.env, LANG: "C", ...extra };
    delete env.HTML_VESK;
    delete env.LC_ALL;
    delete env.LANGUAGE;
    if (extra.HTML_VESK) env.HTML_VESK = extra.HTML_VESK;
    return env;
}

// Runs a program to its end: { status, stdout, stderr } with the outputs as Buffers.
export function runProgram(program, args, { input, cwd, env } = {}) {
    return new Promise((resolve, reject) => {
        const child = spawn(program, args, { cwd, env: env || commandEnvironment() });
        const out = [];
        const err = [];
        child.stdout.on("data", (d) => out.push(d));
        child.stderr.on("data", (d) => err.push(d));
        child.on("error", reject);
        child.on("close", (status) => resolve({ status, stdout: Buffer.concat(out), stderr: Buffer.concat(err) }));
        child.stdin.on("error", () => {});  // a command that reads nothing closes it early
        child.stdin.end(input === undefined ? "" : input);
    });
}

export function runNative(args, options) {
    return runProgram(nativeCommand, args, options);
}

export function runPackageCommand(args, options) {
    return runProgram(process.execPath, [commandScript, ...args], options);
}

// Runs f over the items with at most `width` at a time.
export async function eachAtMost(width, items, f) {
    const queue = items.map((item, index) => [item, index]);
    await Promise.all(Array.from({ length: width }, async () => {
        while (queue.length) {
            const [item, index] = queue.shift();
            await f(item, index);
        }
    }));
}
