"use strict";
// Runs the vesk command in node: the native command's own code (console/), built for
// WebAssembly with Emscripten's direct access to the host's files, so that its switches,
// options, messages and exit statuses are the native command's.
const fs = require("fs");
const path = require("path");
const createVeskCommand = require("./vesk-command.js");

// Runs the command with the arguments (as process.argv.slice(2) gives them); the process
// exits with the command's status when it is done.
function run(args, programName) {
    const bytes = fs.readFileSync(path.join(__dirname, "vesk-command.wasm"));
    const module = {
        arguments: args,
        thisProgram: programName || "vesk",
        instantiateWasm(imports, receive) {
            const instance = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
            receive(instance);
            return instance.exports;
        },
        // The command reads HTML_VESK and LANG: it sees this process's environment and
        // nothing else (Emscripten's own defaults are dropped).
        preRun: [() => {
            Object.assign(module.ENV, process.env);
            for (const name of ["USER", "LOGNAME", "PATH", "PWD", "HOME", "LANG", "_"])
                if (!(name in process.env)) module.ENV[name] = undefined;
        }],
    };
    createVeskCommand(module);
}

module.exports = { run };
