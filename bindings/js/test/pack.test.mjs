// `npm pack` makes a package that installs into a fresh folder, without the network, and
// works there: require, import, and the command.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { packageDir, runProgram } from "./support.mjs";

const npm = process.platform === "win32" ? "npm.cmd" : "npm";

test("the packed package installs into a fresh folder and runs there", async () => {
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "vesk-js-pack-"));
    try {
        const listing = JSON.parse(execFileSync(npm, ["pack", "--json", "--pack-destination", work],
                                                { cwd: packageDir, encoding: "utf8" }));
        const files = listing[0].files.map((f) => f.path).sort();
        for (const wanted of ["bin/vesk.js", "dist/vesk.cjs", "dist/vesk.mjs", "dist/vesk.browser.mjs", "dist/vesk.wasm",
                              "dist/command.cjs", "dist/vesk-command.js", "dist/vesk-command.wasm", "index.d.ts",
                              "package.json", "README.md"])
            assert.ok(files.includes(wanted), wanted + " is in the package");
        assert.ok(!files.some((f) => f.startsWith("test/") || f.startsWith("src/")), "nothing but what runs");

        const app = path.join(work, "app");
        fs.mkdirSync(app);
        fs.writeFileSync(path.join(app, "package.json"), JSON.stringify({ name: "app", private: true }));
        execFileSync(npm, ["install", "--offline", "--no-audit", "--no-fund", path.join(work, listing[0].filename)],
                     { cwd: app, stdio: "pipe" });

        const required = execFileSync(process.execPath, ["-e",
            "const v = require('vesk'); const r = v.repair('<p>Hello <b>world', { showBodyOnly: true });" +
            "process.stdout.write(JSON.stringify([r.output, r.status, r.messages[0].key, v.version()]))"],
            { cwd: app, encoding: "utf8" });
        assert.deepEqual(JSON.parse(required), ["<p>Hello <b>world</b></p>\n", 1, "MISSING_ENDTAG_FOR", listing[0].version]);
        const imported = execFileSync(process.execPath, ["--input-type=module", "-e",
            "import { repair } from 'vesk'; process.stdout.write(repair('<p>x', { showBodyOnly: true }).output)"],
            { cwd: app, encoding: "utf8" });
        assert.equal(imported, "<p>x</p>\n");

        fs.writeFileSync(path.join(app, "page.html"), "<title>t</title><p>one<p>two");
        const command = await runProgram(path.join(app, "node_modules/.bin/vesk"), ["-q", "-indent", "page.html"], { cwd: app });
        assert.equal(command.status, 1, "warnings");
        assert.match(command.stdout.toString(), /<body>\n {2}<p>one<\/p>\n {2}<p>two<\/p>\n<\/body>/);
    } finally {
        fs.rmSync(work, { recursive: true, force: true });
    }
});
