// The one file loads unchanged as a page script (a global Core) and as a CommonJS module (the
// same object as its export), and keeps the form the page assembly and the build rely on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";
import { createRequire } from "node:module";

const FILE = new URL("../../web/core.js", import.meta.url);
const SOURCE = readFileSync(FILE, "utf8");
const SITE_LITERAL = '"https://dralen.example/"';

test("as a page script: one global Core and no other global", () => {
  const page = vm.createContext({});
  const before = new Set(Object.getOwnPropertyNames(vm.runInContext("this", page)));
  vm.runInContext(SOURCE, page, { filename: FILE.pathname });
  const added = Object.getOwnPropertyNames(vm.runInContext("this", page)).filter((n) => !before.has(n));
  assert.deepEqual(added, ["Core"]);
  const Core = vm.runInContext("Core", page);
  assert.equal(Core.money(1234.5), "1,234.50 ₪");
  assert.equal(Core.summary(Core.sample(), "0000", "9999").total, 473);
});

test("as a CommonJS module: the export is the global object itself", () => {
  const host = vm.createContext({ module: { exports: {} } });
  vm.runInContext(SOURCE, host, { filename: FILE.pathname });
  assert.equal(vm.runInContext("module.exports === Core", host), true);
  assert.equal(typeof vm.runInContext("module.exports.summary", host), "function");
});

const MODEL_MEMBERS = [
  "COLORS", "CREDIT", "METHODS", "PAPERS", "blank", "byId", "cartTotal", "cats", "clean", "dShow", "esc", "key",
  "money", "normalize", "normalizeAll", "num", "product", "r2", "sale", "sample",
  "summary", "tShow", "text", "today", "uid", "unpack",
  "byCode", "cleanCode", "draft", "toDraft",
];

test("the members are the listed ones, and the shared tables cannot be changed", () => {
  const page = vm.createContext({});
  vm.runInContext(SOURCE, page);
  const Core = vm.runInContext("Core", page);
  assert.deepEqual(Object.keys(Core).sort(), [...MODEL_MEMBERS].sort());
  assert.throws(() => vm.runInContext('"use strict"; Core.METHODS.cash.label = "x"', page), { name: "TypeError" });
  assert.throws(() => vm.runInContext('"use strict"; Core.COLORS.push("#000000")', page), { name: "TypeError" });
});

// The Core script the pages carry: the files the build joins, in its order (CMakeLists.txt).
const CMAKE = readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8");
const FILES = /set\(PLIM_CORE_SCRIPTS([^)]*)\)/.exec(CMAKE)[1].trim().split(/\s+/)
  .map((f) => f.replace("${CMAKE_SOURCE_DIR}/web/", ""));
const sourceOf = (f) => readFileSync(new URL("../../web/" + f, import.meta.url), "utf8");
const JOINED = FILES.map(sourceOf).join("");
// The members each file adds, in the order of the join.
const ADDED = {
  "core.js": MODEL_MEMBERS,
  "core_markup.js": ["h", "markup"],
  "core_report.js": ["kitParts", "reportName", "reportTitle", "productsBySum", "itemText", "saleText",
    "methodText", "floatLines", "cashCount"],
  "core_export.js": ["reportCsv", "reportDoc"],
  "core_archive.js": ["ARCHIVE_LIMITS", "saleBytes", "monthsToMove", "salesByMonth", "archiveDoc",
    "monthsOfRange", "withArchive", "combined", "registersOf", "monthShow", "movedText"],
  "core_register.js": ["moveStock", "putBack", "cartSale", "splitSale", "returnLeft", "returnSale", "flipRefusal", "addSale", "flipVoid", "quickAmounts", "chipRange",
    "codeSale", "MAX_CODE", "saveBlocks"],
  "core_receipt.js": ["receiptParts", "receiptRequest"],
};

test("under Node each file gives Core with its members and those of the files joined before it", () => {
  assert.deepEqual(FILES, Object.keys(ADDED));
  const require = createRequire(import.meta.url);
  const want = [];
  for (const f of FILES) {
    want.push(...ADDED[f]);
    const Core = require("../../web/" + f);
    assert.deepEqual(Object.keys(Core).sort(), [...want].sort(), f);
    assert.ok(Object.isFrozen(Core), f);
  }
});

test("joined as the pages carry it: still one global Core, with every file's members, also as a module", () => {
  const page = vm.createContext({});
  const before = new Set(Object.getOwnPropertyNames(vm.runInContext("this", page)));
  vm.runInContext(JOINED, page);
  const added = Object.getOwnPropertyNames(vm.runInContext("this", page)).filter((n) => !before.has(n));
  assert.deepEqual(added, ["Core"]);
  const Core = vm.runInContext("Core", page);
  assert.deepEqual(Object.keys(Core).sort(), Object.values(ADDED).flat().sort());
  assert.equal(Core.summary(Core.sample(), "0000", "9999").total, 473);
  assert.ok(Object.isFrozen(Core));
  const host = vm.createContext({ module: { exports: {} } });
  vm.runInContext(JOINED, host);
  assert.equal(vm.runInContext("module.exports === Core && typeof Core.monthsToMove", host), "function");
  assert.doesNotMatch(JOINED, /__[A-Z0-9_]+__/);
  assert.doesNotMatch(JOINED, /<\/script|<!--|<script/i);
});

test("the text is safe to place in a script element and holds no placeholder", () => {
  assert.doesNotMatch(SOURCE, /__[A-Z0-9_]+__/, "fillPage would replace it");
  assert.doesNotMatch(SOURCE, /<\/script|<!--|<script/i, "it would end or confuse the script element");
});

test("the build's site address: one literal, and the credit line follows it", () => {
  assert.equal(SOURCE.split(SITE_LITERAL).length - 1, 1, "exactly one site address literal");
  assert.equal(SOURCE.split("dralen.example").length - 1, 1, "the host is written nowhere else");
  for (const [site, host] of [
    ["https://shop.example.co.il/", "shop.example.co.il"],
    ["https://Apps.Example.org:8443/", "apps.example.org"],
  ]) {
    const page = vm.createContext({});
    vm.runInContext(SOURCE.replace(SITE_LITERAL, JSON.stringify(site)), page);
    const credit = vm.runInContext("Core.CREDIT", page);
    assert.equal(credit, 'הופק בתוכנה החינמית "Tavrelo" של Dralen · ' + host, site);
  }
});
