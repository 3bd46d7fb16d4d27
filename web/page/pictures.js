// Pictures to melt, as RGBA bytes of their samples as stored: no colour
// conversion and no premultiplied alpha, so that the melt starts from the
// very bytes vitrascope-render reads from the same file.

export class PictureError extends Error {}

// Decodes `blob` without converting its colours.
export async function decodePicture(blob) {
  try {
    return await createImageBitmap(blob, {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
    });
  } catch (error) {
    throw new PictureError('This picture cannot be read: it is not a picture this browser decodes.');
  }
}

// A picture: width x height RGBA bytes, top row first.
export class Picture {
  constructor(width, height, pixels) {
    this.width = width;
    this.height = height;
    this.pixels = pixels;
  }
}

// The samples of `source` through WebGL: a texture's bytes come back as
// they went in, alpha and all, where a 2D canvas would premultiply them
// (and lose the colour of every pixel that is not opaque). Null where
// WebGL cannot take the picture.
function webglSamples(source, width, height) {
  const canvas = new OffscreenCanvas(1, 1);
  const gl = canvas.getContext('webgl2');
  if (!gl) return null;
  try {
    const limit = gl.getParameter(gl.MAX_TEXTURE_SIZE);
    if (width > limit || height > limit) return null;
    gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
    gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
    gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
    gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, gl.RGBA, gl.UNSIGNED_BYTE, source);
    gl.bindFramebuffer(gl.FRAMEBUFFER, gl.createFramebuffer());
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D,
        gl.getParameter(gl.TEXTURE_BINDING_2D), 0);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) return null;
    // Row 0 of the framebuffer is the texture's first row: the top one.
    const pixels = new Uint8ClampedArray(width * height * 4);
    gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    return gl.getError() === gl.NO_ERROR ? pixels : null;
  } catch {
    return null;
  } finally {
    gl.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

// The same through a 2D canvas: exact for opaque pixels.
function canvasSamples(source, width, height) {
  try {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(source, 0, 0);
    return context.getImageData(0, 0, width, height).data;
  } catch {
    return null;
  }
}

// The picture `source` shows (an ImageBitmap, or a video showing a frame),
// width x height, made opaque: the melt takes the colours only, as
// vitrascope-render does. `refusal(width, height)` says why a size cannot
// be melted.
export function readPicture(source, width, height, refusal) {
  const reason = refusal(width, height);
  if (reason !== null) {
    throw new PictureError(`This picture (${width} × ${height}) cannot be melted: ${reason}.`);
  }
  const data = webglSamples(source, width, height) ?? canvasSamples(source, width, height);
  if (data === null || data.length !== width * height * 4) {
    throw new PictureError(`This picture (${width} × ${height}) is too large for this browser.`);
  }
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  return new Picture(width, height, data);
}

// The picture in `blob` (a file chosen, dropped or fetched).
export async function blobPicture(blob, refusal) {
  const bitmap = await decodePicture(blob);
  try {
    return readPicture(bitmap, bitmap.width, bitmap.height, refusal);
  } finally {
    bitmap.close();
  }
}

// The picture at `url`.
export async function fetchPicture(url, refusal) {
  let response;
  try {
    response = await fetch(url);
  } catch {
    throw new PictureError(`The picture ${url} cannot be fetched.`);
  }
  if (!response.ok) {
    throw new PictureError(`The picture ${url} cannot be fetched (HTTP ${response.status}).`);
  }
  return blobPicture(await response.blob(), refusal);
}

// One frame of the user's screen, through the browser's screen-capture prompt.
export async function captureScreen(refusal) {
  if (!navigator.mediaDevices || !navigator.mediaDevices.getDisplayMedia) {
    throw new PictureError('This browser offers no screen capture here (it needs a secure page: https or localhost).');
  }
  let stream;
  try {
    stream = await navigator.mediaDevices.getDisplayMedia({video: true, audio: false});
  } catch (error) {
    throw new PictureError(`The screen capture was refused (${error.name}).`);
  }
  try {
    const video = document.createElement('video');
    video.muted = true;
    video.srcObject = stream;
    await video.play();
    if (video.requestVideoFrameCallback) {
      await new Promise((resolve) => video.requestVideoFrameCallback(resolve));
    }
    if (video.videoWidth === 0 || video.videoHeight === 0) {
      throw new PictureError('The screen capture gave no picture.');
    }
    return readPicture(video, video.videoWidth, video.videoHeight, refusal);
  } finally {
    for (const track of stream.getTracks()) track.stop();
  }
}
