// The package against the native command over every file of the shared corpus, under three
// sets of options: repair() gives the document, the messages and the status that the
// command gives for the same bytes, and the package's command prints what the native one
// prints for the same files.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import vesk from "../dist/vesk.cjs";
import { corpusFiles, eachAtMost, nativeCommand, runNative, runPackageCommand, samePlatform } from "./support.mjs";

const files = corpusFiles();
const skip = !nativeCommand ? "no native command (build/vesk or VESK_NATIVE_COMMAND)"
           : files.length === 0 ? "no corpus (../shared/corpus)" : false;

// The generator meta names the platform, and the longer word of this one ("WebAssembly")
// moves the line breaks after it, so the sets that print it leave it out.
const optionSets = {
    defaults: { "vesk-mark": false },
    indented: { "indent": "auto", "indent-spaces": 4, "wrap": 100, "output-xhtml": true, "clean": true,
                "vesk-mark": false },
    checked: { "accessibility-check": 3, "force-output": true, "show-body-only": "auto", "uppercase-tags": true,
               "numeric-entities": true },
};

function switches(options) {
    return Object.entries(options).flatMap(([name, value]) =>
        ["--" + name, value === true ? "yes" : value === false ? "no" : String(value)]);
}

function messageLines(stderr) {
    return stderr.toString("utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line))
        .filter((record) => typeof record.key === "string")
        .map((m) => ({ key: m.key, level: m.level, line: m.line, column: m.column, text: m.message }));
}

for (const [name, options] of Object.entries(optionSets)) {
    test(`repair() equals the native command on every corpus file (${name})`, { skip }, async () => {
        const differences = [];
        const width = Math.max(2, Math.min(8, os.availableParallelism ? os.availableParallelism() : 4));
        await eachAtMost(width, files, async (file) => {
            const bytes = fs.readFileSync(file);
            // Bytes in, as repair() takes them: the native command reads them from its input.
            const native = await runNative(["--message-format", "json", ...switches(options)], { input: bytes });
            const result = vesk.repair(bytes, options);
            const mine = result.messages.map(({ key, level, line, column, text }) => ({ key, level, line, column, text }));
            const what = [];
            if (samePlatform(result.output) !== samePlatform(native.stdout)) what.push("output");
            if (JSON.stringify(mine) !== JSON.stringify(messageLines(native.stderr))) what.push("messages");
            if (result.status !== native.status) what.push(`status ${result.status} against ${native.status}`);
            if (what.length) differences.push(file + ": " + what.join(", "));
        });
        assert.deepEqual(differences.sort(), []);
    });

    test(`the package's command prints what the native one prints for the whole corpus (${name})`, { skip }, async () => {
        const args = [...switches(options), ...(name === "checked" ? ["--message-format", "json"] : []), ...files];
        const [native, mine] = await Promise.all([runNative(args), runPackageCommand(args)]);
        assert.equal(mine.status, native.status);
        assert.ok(samePlatform(mine.stdout) === samePlatform(native.stdout), "standard output differs");
        assert.ok(mine.stderr.equals(native.stderr), "standard error differs");
    });
}
