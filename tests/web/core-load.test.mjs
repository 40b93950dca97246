// The one file loads unchanged as a page script (a global Core) and as a CommonJS module (the
// same object as its export), and keeps the form the page assembly and the build rely on.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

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
  assert.equal(typeof vm.runInContext("module.exports.kitParts", host), "function");
});

test("the members are the listed ones, and the shared tables cannot be changed", () => {
  const page = vm.createContext({});
  vm.runInContext(SOURCE, page);
  const Core = vm.runInContext("Core", page);
  assert.deepEqual(Object.keys(Core).sort(), [
    "COLORS", "CREDIT", "METHODS", "blank", "byId", "cartTotal", "cats", "clean", "dShow", "esc", "key",
    "kitParts", "money", "normalize", "normalizeAll", "num", "product", "r2", "reportCsv", "reportDoc", "reportName", "sale", "sample",
    "summary", "tShow", "today", "uid", "unpack",
    "byCode", "cashCount", "cleanCode", "draft", "toDraft", "putBack",
  ].sort());
  assert.throws(() => vm.runInContext('"use strict"; Core.METHODS.cash.label = "x"', page), { name: "TypeError" });
  assert.throws(() => vm.runInContext('"use strict"; Core.COLORS.push("#000000")', page), { name: "TypeError" });
});

// The Core script the pages carry: core.js with the files the build joins after it.
const JOINED = SOURCE + readFileSync(new URL("../../web/core_archive.js", import.meta.url), "utf8");
const ARCHIVE_MEMBERS = ["ARCHIVE_LIMITS", "saleBytes", "monthsToMove", "salesByMonth", "archiveDoc",
  "monthsOfRange", "withArchive", "combined", "registersOf", "monthShow", "movedText"];

test("joined as the pages carry it: still one global Core, with the archive's members, also as a module", () => {
  const page = vm.createContext({});
  const before = new Set(Object.getOwnPropertyNames(vm.runInContext("this", page)));
  vm.runInContext(JOINED, page);
  const added = Object.getOwnPropertyNames(vm.runInContext("this", page)).filter((n) => !before.has(n));
  assert.deepEqual(added, ["Core"]);
  const Core = vm.runInContext("Core", page);
  assert.deepEqual(Object.keys(Core).filter((k) => ARCHIVE_MEMBERS.includes(k)).sort(), [...ARCHIVE_MEMBERS].sort());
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
