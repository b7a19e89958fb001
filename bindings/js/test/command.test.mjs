// The package's command (bin/vesk.js) against the native command: for each case both run
// in a fresh folder holding the same files, and must print the same, exit with the same
// status and leave the same files behind.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { commandEnvironment, nativeCommand, runNative, runPackageCommand, samePlatform } from "./support.mjs";

const skip = nativeCommand ? false : "no native command (build/vesk or VESK_NATIVE_COMMAND)";

const fixtures = {
    "clean.html": "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<title>ok</title>\n</head>\n<body>\n<p>fine</p>\n</body>\n</html>\n",
    "warnings.html": "<title>x</title><p>Hello <b>world",
    "errors.html": "<p>x</q><foo>y",
    "latin1.html": "<meta charset=\"iso-8859-1\"><title>caf\xe9</title><p>na\xefve",
    "indent.cfg": "indent: auto\nwrap: 40\n",
};

const cases = [
    { name: "a file with warnings", args: ["warnings.html"] },
    { name: "a clean file", args: ["clean.html"] },
    { name: "a file with errors is not written", args: ["errors.html"] },
    { name: "errors written when forced", args: ["--force-output", "yes", "errors.html"] },
    { name: "several files and options between them", args: ["warnings.html", "-indent", "-wrap", "30", "clean.html"] },
    { name: "standard input", args: ["-q"], input: "<ul><li>one<li>two" },
    { name: "standard input after the last file's options", args: ["clean.html", "-upper"], input: "<p>x" },
    { name: "output file", args: ["-q", "-o", "out.html", "warnings.html"] },
    { name: "write back", args: ["-m", "warnings.html", "latin1.html"] },
    { name: "write back keeps a document with errors", args: ["-m", "errors.html"] },
    { name: "check", args: ["--check", "clean.html", "warnings.html"] },
    { name: "check a formatted file", args: ["--check", "out.html"], before: [["-q", "-o", "out.html", "clean.html"]] },
    { name: "json messages", args: ["--message-format", "json", "warnings.html", "errors.html"] },
    { name: "json with check", args: ["--message-format", "json", "--check", "warnings.html"] },
    { name: "a missing file", args: ["missing.html", "warnings.html"] },
    { name: "a folder is not a file", args: ["sub"] },
    { name: "message file", args: ["-f", "messages.txt", "warnings.html"] },
    { name: "configuration file", args: ["-config", "indent.cfg", "warnings.html"] },
    { name: "configuration from the environment", args: ["warnings.html"], env: { HTML_VESK: "indent.cfg" } },
    { name: "an unknown option", args: ["--frobnicate", "yes", "-z", "warnings.html"] },
    { name: "a bad value", args: ["--indent", "banana", "warnings.html"] },
    { name: "the jobs option runs one file after another", args: ["--jobs", "4", "warnings.html", "clean.html", "latin1.html"] },
    { name: "language", args: ["-language", "fr", "warnings.html"] },
    { name: "version", args: ["-v"] },
    { name: "help", args: ["-help"] },
];

function folderWithFixtures() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vesk-js-command-"));
    for (const [name, text] of Object.entries(fixtures)) fs.writeFileSync(path.join(dir, name), Buffer.from(text, "latin1"));
    fs.mkdirSync(path.join(dir, "sub"));
    return dir;
}

function filesIn(dir) {
    const files = {};
    for (const name of fs.readdirSync(dir).sort()) {
        const file = path.join(dir, name);
        if (fs.statSync(file).isFile()) files[name] = samePlatform(fs.readFileSync(file));
    }
    return files;
}

async function runCase(run, c) {
    const cwd = folderWithFixtures();
    try {
        const env = commandEnvironment(c.env || {});
        for (const args of c.before || []) await run(args, { cwd, env });
        const result = await run(c.args, { cwd, env, input: c.input });
        return { status: result.status, stdout: samePlatform(result.stdout), stderr: result.stderr.toString("latin1"),
                 files: filesIn(cwd) };
    } finally {
        fs.rmSync(cwd, { recursive: true, force: true });
    }
}

for (const c of cases) {
    test(`the package's command as the native one: ${c.name}`, { skip }, async () => {
        const [native, mine] = await Promise.all([runCase(runNative, c), runCase(runPackageCommand, c)]);
        assert.deepEqual(mine, native);
    });
}

test("the package's command names its own platform", { skip }, async () => {
    const result = await runPackageCommand(["-v"]);
    assert.match(result.stdout.toString(), /^HTML Vesk for WebAssembly version \d+\.\d+\.\d+\n$/);
});
