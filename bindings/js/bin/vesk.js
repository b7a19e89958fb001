#!/usr/bin/env node
"use strict";
// The vesk command, for node: the same switches, options, messages and exit statuses as the
// native command (vesk -help lists them).
const path = require("path");
require("../dist/command.cjs").run(process.argv.slice(2), path.basename(process.argv[1] || "vesk", ".js"));
