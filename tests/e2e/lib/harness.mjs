// Starts the real executable in a temporary home and talks to it over real HTTP.
//
// The home has its own XDG folders, so nothing of the machine's user is touched. PATH holds only a
// folder of recording stubs: a browser and xdg-open that write each call's arguments to a log, so a
// test can check what the program started. `browser: 'none'` leaves the browser out;
// `browser: 'chromium'` puts the real one there instead of the stub.
//
// With PLIM_TARGET=wine the same tests run against the Windows executable under wine: the home's
// folders become its AppData, LocalAppData, Documents, TEMP and USERPROFILE, and a stub msedge.exe
// under its own ProgramFiles records the calls in the same log.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const PORT = 47938;
export const binDir = path.resolve(process.env.PLIM_BIN_DIR ?? path.join(path.dirname(fileURLToPath(import.meta.url)), '../../../build/debug'));

// The build with short time limits and its figures, read from app/limits.cpp, which sets them: the
// watchdog's look and idle time, the probe, the wait between tries for the port, and a
// connection's limits for a request's header, a pause within a body, the writing of a reply and a
// handler's answer.
function shortLimits() {
  const source = fs.readFileSync(new URL('../../../app/limits.cpp', import.meta.url), 'utf8');
  const block = /Limits shortened\{([^;]*)\};/.exec(source)?.[1] ?? '';
  const ms = {};
  for (const [, name, figure, unit] of block.matchAll(/\.(\w+) = (\d+)(ms|s)\b/g)) {
    ms[name] = Number(figure) * (unit === 's' ? 1000 : 1);
  }
  const names = { lookMs: 'watchLook', idleMs: 'watchIdle', probeMs: 'probeLimit', retryWaitMs: 'retryWait',
    headerMs: 'header', bodyPauseMs: 'bodyPause', replyMs: 'reply', handlerMs: 'handler' };
  const limits = { bin: 'plim-shortlimits' };
  for (const [key, name] of Object.entries(names)) {
    if (!(name in ms)) throw new Error(`app/limits.cpp: no short figure for ${name}`);
    limits[key] = ms[name];
  }
  return limits;
}
export const SHORT = shortLimits();

export const onWine = process.env.PLIM_TARGET === 'wine';
const winBinDir = process.env.PLIM_WIN_BIN_DIR;

// The maker's site that the build under test was configured with (SITE_URL, in its CMake cache).
export function siteURL() {
  const cache = fs.readFileSync(path.join(onWine ? winBinDir : binDir, 'CMakeCache.txt'), 'utf8');
  return /^SITE_URL:STRING=(.*)$/m.exec(cache)[1];
}
// What a time limit of a test is multiplied by: under wine a start and a large read take longer,
// and the whole suite runs in parallel under sanitizers, so a loaded machine gets room too. A
// limit only costs its time when a test is failing anyway.
export const slack = onWine ? 3 : 2;
// The name under which the calls of the browser are recorded.
export const BROWSER = onWine ? 'msedge' : 'chromium';
// Set when a file or folder that the program opens or shows cannot be seen: under wine the shell
// handles them itself (only web addresses reach xdg-open).
export const OPENERS_SKIP = onWine && 'wine\'s shell opens files and folders itself';

// A path of this machine as the program names it (wine shows the root folder as drive Z:), and back.
export function nativePath(p) {
  return onWine ? `Z:${p.replaceAll('/', '\\')}` : p;
}
export function localPath(p) {
  return onWine && /^Z:\\/i.test(p) ? p.slice(2).replaceAll('\\', '/') : p;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A stub program: records its arguments (and, for a browser asked to print, writes the PDF).
function stubSource(log) {
  return `#!${process.execPath}
const fs = require('node:fs');
const path = require('node:path');
const args = process.argv.slice(2);
// Sockets handed down by the program that started this one: there should be none.
const sockets = fs.readdirSync('/proc/self/fd').filter((fd) => {
  try { return fs.readlinkSync('/proc/self/fd/' + fd).startsWith('socket:'); } catch { return false; }
}).length;
fs.appendFileSync(${JSON.stringify(log)}, JSON.stringify({ program: path.basename(process.argv[1]), args, sockets }) + '\\n');
const pdf = args.find((a) => a.startsWith('--print-to-pdf='));
if (pdf) {
  const size = Number(process.env.STUB_PDF_BYTES ?? 1000);
  const head = Buffer.from('%PDF-1.4\\n');
  fs.writeFileSync(pdf.slice('--print-to-pdf='.length), Buffer.concat([head, Buffer.alloc(Math.max(0, size - head.length), 32)]).subarray(0, size));
}
`;
}

// `user` names the home folder, as a user's name names theirs.
export function makeHome({ browser = 'stub', stubs = ['xdg-open'], user = 'home' } = {}) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'plim-e2e-'));
  const dirs = {
    root,
    home: path.join(root, user),
    config: path.join(root, user, '.config'),
    cache: path.join(root, user, '.cache'),
    docs: path.join(root, user, 'Documents'),
    tmp: path.join(root, 'tmp'),
    bin: path.join(root, 'bin'),
    log: path.join(root, 'calls.log'),
    programs: path.join(root, 'programs'),
  };
  for (const dir of [dirs.home, dirs.config, dirs.cache, dirs.tmp, dirs.bin]) fs.mkdirSync(dir, { recursive: true });
  const programs = [...stubs];
  if (browser === 'stub' && onWine) {
    const edge = path.join(dirs.programs, 'Microsoft', 'Edge', 'Application');
    fs.mkdirSync(edge, { recursive: true });
    fs.copyFileSync(path.join(winBinDir, 'tests', 'win', 'msedge.exe'), path.join(edge, 'msedge.exe'));
  } else if (browser === 'stub') programs.push('chromium');
  for (const name of programs) {
    fs.writeFileSync(path.join(dirs.bin, name), stubSource(dirs.log), { mode: 0o755 });
  }
  if (browser === 'chromium') fs.symlinkSync('/usr/bin/chromium', path.join(dirs.bin, 'chromium'));
  return dirs;
}

// Every call the stubs recorded so far: [{ program, args }].
export function calls(dirs) {
  if (!fs.existsSync(dirs.log)) return [];
  return fs.readFileSync(dirs.log, 'utf8').trim().split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

export async function waitFor(predicate, { timeout = 5000 * slack, every = 20 } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out after ${timeout} ms waiting for ${predicate}`);
    await sleep(every);
  }
}

// Sends "/alive" every `every` ms, as the program's windows do, so that the watchdog leaves the
// program running through a long wait of a test. Returns the function that stops it.
export function keepAlive(plim, every = 5000) {
  const timer = setInterval(() => plim.request({ path: '/alive' }).catch(() => {}), every);
  timer.unref();
  return () => clearInterval(timer);
}

export function canConnect(port = PORT) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    // A port in the local range can connect to itself when nothing listens there.
    socket.once('connect', () => { const self = socket.localPort === port; socket.destroy(); resolve(!self); });
    socket.once('error', () => resolve(false));
  });
}

// One HTTP request. `host` defaults to the address of the instance; `token` adds X-Token.
export function request({ port = PORT, method = 'GET', path: target = '/', host, token, headers = {}, body, agent = false } = {}) {
  return new Promise((resolve, reject) => {
    const all = { ...headers };
    if (host !== null) all.Host = host ?? `127.0.0.1:${port}`;
    if (token !== undefined) all['X-Token'] = token;
    const req = http.request({ host: '127.0.0.1', port, method, path: target, headers: all, agent, setHost: false }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => {
        const raw = Buffer.concat(chunks);
        resolve({ status: res.statusCode, headers: res.headers, raw, body: raw.toString('utf8'), socketClosed: res.headers.connection === 'close' });
      });
      res.on('error', reject);
    });
    req.on('error', reject);
    if (body !== undefined) req.write(typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body));
    req.end();
  });
}

export function readToken(page) {
  return page.match(/var TOKEN = "([0-9a-f]+)"/)?.[1];
}

// A running instance. stop() kills it; `exited` resolves with its exit code.
export class Plim {
  constructor(dirs, proc, name) {
    this.dirs = dirs;
    this.proc = proc;
    this.name = name;
    this.port = PORT;
    this.stderr = '';
    this.stdout = '';
    proc.stderr.on('data', (d) => { this.stderr += d; });
    proc.stdout.on('data', (d) => { this.stdout += d; });
    this.exited = new Promise((resolve) => proc.once('exit', (code, signal) => resolve(code ?? signal)));
    this.configDir = path.join(dirs.config, 'DralenPlim');
    this.outputDir = path.join(dirs.docs, 'Tavrelo');
  }

  get addr() { return `127.0.0.1:${this.port}`; }

  request(options) { return request({ port: this.port, ...options }); }

  // An API call with this instance's token; a body is sent as POST.
  api(route, body, options = {}) {
    const method = options.method ?? (body === undefined ? 'GET' : 'POST');
    return this.request({ method, path: route, token: this.token, body, ...options }).then((res) => {
      let json;
      try { json = JSON.parse(res.body); } catch { json = undefined; }
      return { ...res, json };
    });
  }

  calls(program) { return calls(this.dirs).filter((c) => !program || c.program === program); }

  async stop() {
    const running = this.proc.exitCode === null && this.proc.signalCode === null;
    if (running) this.proc.kill('SIGKILL');
    await this.exited;
    // A sanitizer's report may still be in the pipe when the process has gone.
    if (!this.proc.stderr.closed) await Promise.race([new Promise((r) => this.proc.stderr.once('close', r)), sleep(1000)]);
    if (/ThreadSanitizer/.test(this.stderr)) throw new Error(`ThreadSanitizer reported:\n${this.stderr}`);
    // Under wine the launcher's end takes the program down only a moment later.
    if (running && onWine) await waitFor(async () => !(await canConnect(this.port)), { timeout: 10000 });
  }
}

// The Windows executable under wine, through the launcher that hands it the test's folders. An
// empty XDG_CONFIG_HOME or XDG_CACHE_HOME in `env` leaves the matching Windows variable unset.
function spawnOnWine(dirs, bin, env) {
  const { XDG_CONFIG_HOME, XDG_CACHE_HOME, HOME, ...rest } = env;
  const unset = ['ProgramFiles(x86)'];
  if (XDG_CONFIG_HOME === '') unset.push('AppData');
  if (XDG_CACHE_HOME === '') unset.push('LocalAppData');
  if (HOME === '') unset.push('USERPROFILE');
  const exe = bin === 'plim' ? 'Plim.exe' : `${bin}.exe`;
  return spawn('wine', [path.join(winBinDir, 'tests', 'win', 'launch.exe'), path.join(winBinDir, exe)], {
    cwd: dirs.root,
    env: {
      WINEPREFIX: process.env.WINEPREFIX,
      WINEDEBUG: '-all',
      // wine names files on this machine in the locale's encoding: without UTF-8, Hebrew cannot be.
      LC_ALL: 'C.UTF-8',
      HOME: dirs.home,
      PATH: `${dirs.bin}:/usr/bin:/bin`,
      TZ: process.env.TZ ?? 'Asia/Jerusalem',
      PLIM_SET_AppData: nativePath(dirs.config),
      PLIM_SET_LocalAppData: nativePath(dirs.cache),
      PLIM_SET_USERPROFILE: nativePath(dirs.home),
      PLIM_SET_ProgramFiles: nativePath(dirs.programs),
      // wine sets a 64-bit program's ProgramFiles from this one when it starts it.
      PLIM_SET_ProgramW6432: nativePath(dirs.programs),
      PLIM_SET_TEMP: nativePath(dirs.tmp),
      PLIM_SET_TMP: nativePath(dirs.tmp),
      PLIM_UNSET: unset.join(','),
      // The prefix's Documents known folder names this variable (tests/win/CMakeLists.txt).
      PLIM_TEST_DOCUMENTS: nativePath(dirs.docs),
      PLIM_STUB_LOG: nativePath(dirs.log),
      ...rest,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
}

// `wrap` is a command that runs the program as its last argument (for example in a mount
// namespace of its own); the program's process id is then the wrapper's, which execs it.
export function spawnPlim(dirs, { bin = 'plim', env = {}, wrap = [] } = {}) {
  if (onWine) {
    const proc = spawnOnWine(dirs, bin, env);
    // wine's own services inherit the first program's output and keep it open after it has ended.
    proc.once('exit', () => setTimeout(() => { proc.stdout.destroy(); proc.stderr.destroy(); }, 100));
    const plim = new Plim(dirs, proc, bin);
    // A crash of the program shows only as wine's report on its stderr: pass that on.
    proc.once('exit', () => { if (plim.stderr.includes('Unhandled exception')) process.stderr.write(plim.stderr); });
    return plim;
  }
  const program = path.join(binDir, bin);
  const [command, ...args] = wrap.length ? [...wrap, program] : [program];
  const proc = spawn(command, args, {
    cwd: dirs.root,
    env: {
      HOME: dirs.home,
      XDG_CONFIG_HOME: dirs.config,
      XDG_CACHE_HOME: dirs.cache,
      XDG_DOCUMENTS_DIR: dirs.docs,
      TMPDIR: dirs.tmp,
      PATH: dirs.bin,
      TZ: process.env.TZ ?? 'Asia/Jerusalem',
      ASAN_OPTIONS: 'detect_leaks=0',
      // A ThreadSanitizer build ends at its first report, so that no test can pass over one.
      TSAN_OPTIONS: 'halt_on_error=1',
      ...env,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  return new Plim(dirs, proc, bin);
}

// Starts an instance and waits until it serves its page on 47938; reads its token.
// Under wine, on a machine loaded by the whole suite, wine's own start of a program now and then
// ends before the program runs; such a start is tried once more. A program that really exits at
// once does so twice.
export async function startPlim(options = {}) {
  const dirs = options.dirs ?? makeHome(options);
  let plim;
  for (let tries = onWine ? 2 : 1; tries > 0; tries--) {
    plim = spawnPlim(dirs, options);
    await waitFor(async () => plim.proc.exitCode !== null || (await canConnect(PORT)), { timeout: 10000 });
    if (plim.proc.exitCode === null) break;
  }
  if (plim.proc.exitCode !== null) throw new Error(`plim exited at once with ${plim.proc.exitCode}: ${plim.stderr}`);
  const page = await plim.request({ path: '/' });
  plim.token = readToken(page.body);
  return plim;
}
