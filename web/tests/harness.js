// What the page's tests share: a static server of the built page (and of a
// folder of pictures made for the test) on a free port of 127.0.0.1, Debian's
// Chromium headless through puppeteer-core, and the native tools whose
// pictures the page must match.
//
// VITRASCOPE_WEB_DIR   the built page (build/web)
// VITRASCOPE_BUILD     the native build with the render tools (build)
// VITRASCOPE_CHROMIUM  the browser (else chromium on PATH)

import {execFileSync} from 'node:child_process';
import {existsSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {tmpdir} from 'node:os';
import {dirname, extname, join, normalize, resolve} from 'node:path';
import {fileURLToPath} from 'node:url';

import puppeteer from 'puppeteer-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = resolve(process.env.VITRASCOPE_WEB_DIR || join(root, 'build/web'));
export const buildDir = resolve(process.env.VITRASCOPE_BUILD || join(root, 'build'));
export const renderTool = join(buildDir, 'tools/render/vitrascope-render');
export const sampleTool = join(buildDir, 'tools/render/vitrascope-sample');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png', '.txt': 'text/plain',
};

// Serves `webDir` at / and `fixtures` at /fixtures/, to any site that asks
// (as a hostile one would), and /redirect?to=URL as a redirect there; each
// request's host and path go into `requests`.
export async function startServer(fixtures) {
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://x');
    requests.push({host: request.headers.host, path: url.pathname});
    if (url.pathname === '/redirect') {
      response.writeHead(302, {Location: url.searchParams.get('to')}).end();
      return;
    }
    response.setHeader('Access-Control-Allow-Origin', '*');
    const path = decodeURIComponent(url.pathname);
    const [base, rest] = path.startsWith('/fixtures/') ? [fixtures, path.slice(10)] : [webDir, path.slice(1)];
    const file = normalize(join(base, rest || 'index.html'));
    if (!file.startsWith(base) || !existsSync(file) || !statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    response.writeHead(200, {'Content-Type': types[extname(file)] || 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const port = server.address().port;
  return {server, requests, origin: `http://127.0.0.1:${port}`, otherOrigin: `http://localhost:${port}`};
}

export function findChromium() {
  if (process.env.VITRASCOPE_CHROMIUM) return process.env.VITRASCOPE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      const path = join(folder, name);
      if (folder && existsSync(path)) return path;
    }
  }
  throw new Error('no chromium on PATH (set VITRASCOPE_CHROMIUM)');
}

// A headless Chromium with a profile of its own, removed by close().
export async function launchBrowser(extraArgs = []) {
  const profile = mkdtempSync(join(tmpdir(), 'vitrascope-chromium-'));
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`, ...extraArgs,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args});
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, {recursive: true, force: true});
    },
  };
}

// A fixture for a whole test file: the server, the browser and a folder of pictures.
export async function openSession(extraArgs = []) {
  const fixtures = mkdtempSync(join(tmpdir(), 'vitrascope-fixtures-'));
  const {server, requests, origin, otherOrigin} = await startServer(fixtures);
  const {browser, close} = await launchBrowser(extraArgs);
  return {
    fixtures, origin, otherOrigin, requests, browser,
    async close() {
      await close();
      server.close();
      rmSync(fixtures, {recursive: true, force: true});
    },
  };
}

// Opens the page at `query` and waits until it is ready (or gave up);
// `beforeLoad` runs in the page before its own scripts.
export async function openPage(session, query = '', beforeLoad = null) {
  const page = await session.browser.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.errors = errors;
  page.consoleErrors = [];
  page.on('console', (entry) => {
    if (entry.type() === 'error') page.consoleErrors.push(entry.text());
  });
  await page.goto(`${session.origin}/${query}`);
  await page.waitForFunction(() => document.body.dataset.ready === '1' || !document.getElementById('message').hidden);
  return page;
}

export async function waitForTitle(page, title, timeout = 60000) {
  await page.waitForFunction((want) => document.title === want, {timeout}, title);
}

export async function message(page) {
  return page.$eval('#message', (element) => (element.hidden ? '' : element.textContent));
}

// The canvas's RGBA bytes and size.
export async function canvasPicture(page) {
  const {width, height, base64} = await page.$eval('#melt', (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, base64: btoa(text)};
  });
  return {width, height, rgba: Buffer.from(base64, 'base64')};
}

// A binary P6 picture as written by the render tool.
export function readPpm(file) {
  const bytes = readFileSync(file);
  const header = bytes.toString('latin1', 0, 64).match(/^P6\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header) throw new Error(`${file} is not a binary PPM`);
  const [, width, height] = header.map(Number);
  return {width, height, rgb: bytes.subarray(header[0].length)};
}

export function writePpm(file, {width, height, rgba}) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; j < rgb.length; i += 4, j += 3) rgb.set(rgba.subarray(i, i + 3), j);
  writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`, 'latin1'), rgb]));
}

export function runTool(tool, args) {
  return execFileSync(tool, args, {stdio: ['ignore', 'pipe', 'pipe']});
}

// The first pixel where the canvas differs from the reference, or null.
export function firstDifference(canvas, reference) {
  if (canvas.width !== reference.width || canvas.height !== reference.height) {
    return `size ${canvas.width}x${canvas.height}, expected ${reference.width}x${reference.height}`;
  }
  for (let i = 0, j = 0; j < reference.rgb.length; i += 4, j += 3) {
    const same = canvas.rgba[i] === reference.rgb[j] && canvas.rgba[i + 1] === reference.rgb[j + 1] &&
        canvas.rgba[i + 2] === reference.rgb[j + 2] && canvas.rgba[i + 3] === 255;
    if (!same) {
      const pixel = j / 3;
      return `pixel (${pixel % reference.width}, ${Math.floor(pixel / reference.width)}): ` +
          `rgba ${[...canvas.rgba.subarray(i, i + 4)]}, expected rgb ${[...reference.rgb.subarray(j, j + 3)]}`;
    }
  }
  return null;
}
