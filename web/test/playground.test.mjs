// The playground page in a real browser: headless Chromium, driven by puppeteer-core.
// The page is served from a static server on 127.0.0.1 (and opened from the file system
// once); what it shows is checked against repair() of the package built beside it, which
// runs the same WebAssembly module.
//
// Chromium is found through VESK_CHROMIUM or on PATH; without one the tests are skipped,
// unless VESK_REQUIRE_TOOLS is set (as .ci/run does), when they fail. A screenshot goes to
// VESK_ARTIFACTS_DIR (default build-wasm/artifacts).
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath, pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const require = createRequire(import.meta.url);
const webDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const projectDir = path.resolve(webDir, "..");
const packageDist = path.join(projectDir, "bindings/js/dist");
const vesk = require(path.join(packageDist, "vesk.cjs"));
const artifacts = process.env.VESK_ARTIFACTS_DIR || path.join(projectDir, "build-wasm/artifacts");

function findChromium() {
    if (process.env.VESK_CHROMIUM) return process.env.VESK_CHROMIUM;
    for (const dir of (process.env.PATH || "").split(path.delimiter))
        for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
            const candidate = path.join(dir, name);
            if (fs.existsSync(candidate)) return candidate;
        }
    return null;
}
const chromium = findChromium();
if (!chromium && process.env.VESK_REQUIRE_TOOLS) throw new Error("no Chromium found: set VESK_CHROMIUM or put chromium on PATH");
const skip = chromium ? false : "no Chromium (VESK_CHROMIUM or chromium on PATH)";

const types = { ".html": "text/html", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
                ".wasm": "application/wasm" };

// web/ at /, the package's dist/ at /package/.
function serve() {
    const server = http.createServer((request, response) => {
        const url = new URL(request.url, "http://localhost");
        if (url.pathname === "/blank.html") {  // a page of the origin without the playground's policy
            response.writeHead(200, { "content-type": "text/html" });
            response.end("<!DOCTYPE html><title>blank</title>");
            return;
        }
        const [root, rest] = url.pathname.startsWith("/package/")
            ? [packageDist, url.pathname.slice("/package/".length)] : [webDir, url.pathname.slice(1) || "index.html"];
        const file = path.resolve(root, decodeURIComponent(rest));
        if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream" });
        fs.createReadStream(file).pipe(response);
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

let browser;
let server;
let base;
let profile;

before(async () => {
    if (skip) return;
    server = await serve();
    base = `http://127.0.0.1:${server.address().port}/`;
    profile = fs.mkdtempSync(path.join(os.tmpdir(), "vesk-chromium-"));
    const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
    if (process.getuid?.() === 0) args.push("--no-sandbox");  // Chromium will not start as root otherwise
    browser = await puppeteer.launch({ executablePath: chromium, headless: true, args });
});

after(async () => {
    if (browser) await browser.close();
    if (server) server.close();
    if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

// A page that fails the test on any script error and records every dialog.
async function openPage(url) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    page.errors = [];
    page.dialogs = [];
    page.on("pageerror", (e) => page.errors.push(e.message));
    page.on("dialog", (d) => {
        page.dialogs.push(d.message());
        d.dismiss();
    });
    await page.goto(url);
    return page;
}

function link(doc, options = {}) {
    return "#doc=" + encodeURIComponent(doc) +
           Object.entries(options).map(([k, v]) => "&" + encodeURIComponent(k) + "=" + encodeURIComponent(v)).join("");
}

async function waitForOutput(page, expected) {
    await page.waitForFunction((text) => document.getElementById("output").textContent === text, { timeout: 20000 },
                               expected);
}

const broken = "<title>Pasted</title>\n<p>Hello <b>world\n<table><tr><td>cell</table>\n";

test("a pasted document is repaired, its messages jump to their place, and an option applies", { skip }, async () => {
    const page = await openPage(base + "index.html");
    await waitForOutput(page, vesk.repair(await page.$eval("#input", (e) => e.value)).output);

    await page.$eval("#input", (e) => { e.value = ""; });
    await page.focus("#input");
    await page.keyboard.sendCharacter(broken);
    await waitForOutput(page, vesk.repair(broken).output);
    assert.match(await page.$eval("#output", (e) => e.textContent), /<p>Hello <b>world<\/b><\/p>/);

    const expected = vesk.repair(broken).messages.find((m) => m.key === "MISSING_ENDTAG_BEFORE");
    const label = `line ${expected.line} column ${expected.column} - Warning: ${expected.text}`;
    const labels = await page.$$eval("#messages button", (buttons) => buttons.map((b) => b.textContent));
    assert.ok(labels.includes(label), label + " is listed");
    await page.evaluate((text) => [...document.querySelectorAll("#messages button")].find((b) => b.textContent === text).click(),
                        label);
    const caret = await page.$eval("#input", (e) => [e.selectionStart, document.activeElement === e]);
    const lineStart = broken.split("\n").slice(0, expected.line - 1).join("\n").length + 1;
    assert.deepEqual(caret, [lineStart + expected.column - 1, true]);

    await page.select("select[name=indent]", "auto");
    await waitForOutput(page, vesk.repair(broken, { indent: "auto" }).output);
    const hash = await page.evaluate(() => location.hash);
    assert.ok(hash.startsWith("#doc=" + encodeURIComponent(broken)) && hash.includes("&indent=auto"), hash);

    // The download is the repaired document, named for the output's kind.
    await page.select("select[name=output]", "xhtml");
    const xhtml = vesk.repair(broken, { "indent": "auto", "output-xhtml": "yes" }).output;
    await waitForOutput(page, xhtml);
    await page.evaluate(() => {
        const make = URL.createObjectURL;
        URL.createObjectURL = (blob) => { window.downloaded = blob; return make(blob); };
        HTMLAnchorElement.prototype.click = function () { window.downloadName = this.download; };
    });
    await page.click("#download");
    const download = await page.evaluate(async () => [window.downloadName, window.downloaded.type, await window.downloaded.text()]);
    assert.deepEqual(download, ["repaired.xhtml", "application/xhtml+xml;charset=utf-8", xhtml]);
    await page.select("select[name=output]", "");
    await waitForOutput(page, vesk.repair(broken, { indent: "auto" }).output);

    fs.mkdirSync(artifacts, { recursive: true });
    await page.screenshot({ path: path.join(artifacts, "playground.png") });
    assert.deepEqual(page.errors, []);
    await page.close();
});

test("a shared link restores the document and the options", { skip }, async () => {
    const options = { "indent": "auto", "output-xhtml": "yes", "wrap": "40", "clean": "yes", "language": "fr",
                      "vertical-space": "yes" };
    const page = await openPage(base + "index.html" + link(broken, options));
    await waitForOutput(page, vesk.repair(broken, options).output);
    const state = await page.evaluate(() => {
        const form = document.getElementById("options").elements;
        return { doc: document.getElementById("input").value, indent: form.indent.value, output: form.output.value,
                 wrap: form.wrap.value, clean: form.clean.checked, language: form.language.value, more: form.more.value };
    });
    assert.deepEqual(state, { doc: broken, indent: "auto", output: "xhtml", wrap: "40", clean: true, language: "fr",
                              more: "vertical-space: yes" });
    const first = vesk.repair(broken, options).messages[0];
    assert.ok((await page.$eval("#messages", (e) => e.textContent)).includes(first.text), "messages in French");
    await page.close();
});

test("a shared link's markup never runs in the page or in the preview", { skip }, async () => {
    const hostile = "<p>x<script>window.pwned = 1; alert('script')</script>" +
                    "<img src=\"nowhere.png\" onerror=\"window.pwned = 2; alert('onerror')\">" +
                    "<iframe src=\"javascript:parent.pwned = 3\"></iframe>";
    const options = { "force-output": "yes" };
    const page = await openPage(base + "index.html" + link(hostile, options));
    const expected = vesk.repair(hostile, options).output;
    assert.match(expected, /<script>\nwindow\.pwned = 1/);
    await waitForOutput(page, expected);
    await page.click("#show-preview");
    await page.waitForFunction(() => document.getElementById("preview").srcdoc.includes("pwned"));
    const frame = await (await page.$("#preview")).contentFrame();
    await frame.waitForFunction(() => document.readyState === "complete");
    await new Promise((resolve) => setTimeout(resolve, 300));  // room for a handler to run, were it allowed to
    assert.equal(await page.evaluate(() => window.pwned), undefined);
    assert.equal(await frame.evaluate(() => window.pwned), undefined);
    assert.deepEqual(page.dialogs, []);
    const injected = await page.evaluate(() => ({
        scripts: [...document.scripts].map((s) => s.getAttribute("src")),
        images: document.images.length,
        frames: document.querySelectorAll("iframe").length,
    }));
    assert.deepEqual(injected, { scripts: ["lib/vesk-worker.js", "playground.js"], images: 0, frames: 1 });
    assert.equal(await page.$eval("#preview", (e) => e.getAttribute("sandbox")), "");
    await page.close();
});

test("the page works opened from the file system", { skip }, async () => {
    const doc = "<ul><li>one<li>two";
    const page = await openPage(pathToFileURL(path.join(webDir, "index.html")).href + link(doc, { indent: "auto" }));
    await waitForOutput(page, vesk.repair(doc, { indent: "auto" }).output);
    assert.deepEqual(page.errors, []);
    await page.close();
});

test("a large document is repaired while the page goes on answering", { skip }, async () => {
    const page = await openPage(base + "index.html");
    await waitForOutput(page, vesk.repair(await page.$eval("#input", (e) => e.value)).output);
    const row = "<tr><td>cell <b>bold <i>both</td><td><a href=x>link</a></td>\n";
    const large = "<title>Large</title><table>\n" + row.repeat(Math.ceil(2e6 / row.length)) + "</table>";
    await page.$eval("#input", (e, text) => {
        e.value = text;
        e.dispatchEvent(new Event("input"));
    }, large);
    // Seen between tasks: the repair is not done in the task that asked for it...
    await page.waitForFunction(() => document.getElementById("status").textContent === "repairing\u2026",
                               { polling: "mutation", timeout: 20000 });
    // ...and while it runs, the page's thread is free to answer.
    assert.equal(await page.$eval("#status", (e) => e.textContent), "repairing\u2026");
    const expected = vesk.repair(large);
    await waitForOutput(page, expected.output);
    const listed = await page.$$eval("#messages li", (items) => items.length);
    assert.equal(listed, Math.min(expected.messages.length, 2000) + (expected.messages.length > 2000 ? 1 : 0));
    assert.deepEqual(page.errors, []);
    await page.close();
});

test("the package's browser build loads and repairs in a page", { skip }, async () => {
    const page = await openPage(base + "blank.html");
    const result = await page.evaluate(async () => {
        const vesk = await import("/package/vesk.browser.mjs");
        await vesk.init();
        return vesk.repair("<p>Hello <b>world", { showBodyOnly: true });
    });
    assert.deepEqual(result, vesk.repair("<p>Hello <b>world", { showBodyOnly: true }));
    await page.close();
});
