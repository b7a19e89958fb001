// The package's TypeScript declarations (index.d.ts) against uses that must type-check and
// misuses that must not (test/types/usage.ts), with the TypeScript compiler of the
// package's development dependencies (npm ci in bindings/js). Without it the test is
// skipped, unless VESK_REQUIRE_TOOLS is set (as .ci/run does).
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { spawnSync } from "node:child_process";
import { packageDir } from "./support.mjs";

const tsc = path.join(packageDir, "node_modules/typescript/bin/tsc");
const skip = fs.existsSync(tsc) || process.env.VESK_REQUIRE_TOOLS ? false : "no TypeScript (npm ci in bindings/js)";

test("the declarations describe the package", { skip }, () => {
    const result = spawnSync(process.execPath, [tsc, "--noEmit", "--strict", "--target", "es2022", "--module", "esnext",
                                                "--moduleResolution", "bundler", "--lib", "es2022,dom",
                                                path.join(packageDir, "test/types/usage.ts")], { encoding: "utf8" });
    assert.equal(result.status, 0, result.stdout + result.stderr);
});
