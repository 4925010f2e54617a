// The lit scene through OpenGL 3.3 core on a surfaceless EGL display: the software OpenGL of the
// machine as a peer. The same sphere, cylinder and disc of mesh 24, turned about y and moved 12
// along z, lit per fragment by a light at the camera (ambience 0.2, the Lambert cosine and a
// highlight power of 64), 320 x 200 into a framebuffer object; every frame is read back with
// glReadPixels and written to the output as one byte a pixel.
//
//   gl_peer FRAMES OUTPUT [FIRST STEP]
//
// draws frames FIRST, FIRST + STEP, ... below FRAMES (0 and 1 by default). The threads of a
// software driver follow its own settings (for Mesa's llvmpipe, LP_NUM_THREADS).

#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// Builds one list of triangles, uploads it once, and then moves the scene by changing a single
// uniform per frame. scene() fills a vertex grid for each shape and grid() turns it into triangles
// that carry a colour index; the vertex shader turns and projects them, and the fragment shader
// computes a lit index and passes it out in the red channel. The context has to be current before
// any gl call, and the framebuffer, program and vertex array bound during setup stay bound for the
// whole frame loop.
constexpr int width = 320, height = 200, mesh = 24;
// Frame f is turned by -f * 0.04 * 0.3 radians, so frame 25 stands at -0.3.
constexpr float time_step = 0.04f, turn_per_time = 0.3f;

// The camera looks along +z, so the moved point's z serves as clip w and the division by it gives
// the perspective. At z = 0.1 the depth term is (10.01 - 20) / 99.9 = -0.1, which over w is -1; at
// z = 100 it is 100 / 100 = 1. The colour index is passed flat so that interpolation cannot nudge
// it off its whole number before the fragment shader splits it with floor.
const char* const vertex_source = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in float colour_index;
uniform float turn;
uniform vec2 scale;
out vec3 camera_point;
out vec3 camera_normal;
flat out float colour_group;
void main() {
  float c = cos(turn), s = sin(turn);
  vec3 p = vec3(position.x * c + position.z * s, position.y,
                position.z * c - position.x * s + 12.0);
  camera_point = p;
  camera_normal = vec3(normal.x * c + normal.z * s, normal.y, normal.z * c - normal.x * s);
  colour_group = colour_index;
  // Clip space from the camera's scales; depth over 0.1 .. 100.
  float n = 0.1, f = 100.0;
  gl_Position = vec4(p.x * scale.x / 160.0, p.y * scale.y / 100.0,
                     (p.z * (f + n) - 2.0 * f * n) / (f - n), p.z);
}
)";

// An index is 16 times its group plus a shade from 0 to 15, and light moves only the shade. Index
// 152 is group 9, shade 8: at c = 0.5 the total is 0.7, 8 * 0.7 = 5.6 rounds up to 6 and gives
// 150; at c = 1 the total is 2.2, 1.2 * 7 + 8 = 16.4 is held at 15 and gives 159. Without that
// limit a highlight would run into the next group. The abs lights both sides of a surface alike.
const char* const fragment_source = R"(#version 330 core
in vec3 camera_point;
in vec3 camera_normal;
flat in float colour_group;
out vec4 colour;
void main() {
  vec3 n = normalize(camera_normal);
  vec3 v = normalize(-camera_point);
  float c = abs(dot(n, v));
  float total = 0.2 + c + pow(c, 64.0);
  float group = floor(colour_group / 16.0), shade = colour_group - group * 16.0;
  float moved = total < 1.0 ? shade * total : (total - 1.0) * (15.0 - shade) + shade;
  colour = vec4((group * 16.0 + min(15.0, ceil(moved))) / 255.0, 0.0, 0.0, 1.0);
}
)";

// The attribute offsets in main() depend on this order of seven floats: position at 0, normal at
// 3, group at 6.
struct Vertex {
  float x, y, z, nx, ny, nz, group;
};

// Expects rows * columns vertices in row order and emits six per cell, two triangles sharing a
// diagonal: the sphere's 25 x 25 points become 24 * 24 * 6 = 3456 vertices. The grid is emptied at
// the end so that the caller can refill it with the next shape.
void grid(std::vector<Vertex>& grid_vertices, int rows, int columns,
          std::vector<Vertex>& triangles) {
  for (int i = 0; i + 1 < rows; ++i) {
    for (int j = 0; j + 1 < columns; ++j) {
      const auto at = [&](int r, int c) {
        return grid_vertices[static_cast<std::size_t>(r * columns + c)];
      };
      for (const Vertex& v :
           {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)}) {
        triangles.push_back(v);
      }
    }
  }
  grid_vertices.clear();
}

// The angle round each shape runs to j = mesh inclusive, so the last column falls on the first and
// closes the seam.
std::vector<Vertex> scene() {
  constexpr float pi = std::numbers::pi_v<float>;
  std::vector<Vertex> triangles, g;
  for (int i = 0; i <= mesh; ++i) {
    const float lat = -pi / 2 + pi * static_cast<float>(i) / mesh;
    for (int j = 0; j <= mesh; ++j) {
      const float lon = -pi + 2 * pi * static_cast<float>(j) / mesh;
      const float nx = -std::sin(lon) * std::cos(lat), ny = std::sin(lat),
                  nz = std::cos(lon) * std::cos(lat);
      // The normal is the unit direction from the centre, so the point is the centre plus 1.5
      // times it.
      g.push_back({-2.2f + 1.5f * nx, 0.6f + 1.5f * ny, 1.5f * nz, nx, ny, nz, 152.0f});
    }
  }
  grid(g, mesh + 1, mesh + 1, triangles);
  // Two rings, at y = -1.1 and y = 1.1, make the wall; the ends stay open.
  for (int i = 0; i <= 1; ++i) {
    for (int j = 0; j <= mesh; ++j) {
      const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
      const float nx = std::cos(r), nz = -std::sin(r);
      g.push_back(
          {2.1f + 0.9f * nx, -1.1f + 2.2f * static_cast<float>(i), 0.9f * nz, nx, 0.0f, nz, 74.0f});
    }
  }
  grid(g, 2, mesh + 1, triangles);
  // The disc lies in the plane z = 0.6 v - 1, whose normal (0, -0.6, 1) has the squared length
  // 1.36. Its ring 0 collapses to the centre, so one triangle of each cell has no area and draws
  // nothing.
  const float length = std::sqrt(1.36f);
  for (int i = 0; i <= 1; ++i) {
    for (int j = 0; j <= mesh; ++j) {
      const float r = -pi + 2 * pi * static_cast<float>(j) / mesh;
      const float u = 1.4f * static_cast<float>(i) * std::cos(r);
      const float v = -1.4f * static_cast<float>(i) * std::sin(r);
      g.push_back({u, v - 1.2f, v * 0.6f - 1.0f, 0.0f, -0.6f / length, 1.0f / length, 247.0f});
    }
  }
  grid(g, 2, mesh + 1, triangles);
  return triangles;
}

// Needs a current context. A source that does not compile prints its log and ends the process, so
// the caller has no failure to handle.
GLuint shader(GLenum kind, const char* source) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "shader: %s\n", log);
    std::exit(1);
  }
  return s;
}

int fail(const char* what) {
  std::fprintf(stderr, "gl_peer: %s\n", what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: gl_peer FRAMES OUTPUT [FIRST STEP]\n");
    return 2;
  }
  const int frames = std::atoi(argv[1]);
  const int first = argc == 5 ? std::atoi(argv[3]) : 0;
  // A step of zero or less would keep the frame loop from advancing, so it becomes 1. With FRAMES
  // 10, FIRST 1 and STEP 3, the frames are 1, 4 and 7.
  const int step = argc == 5 ? std::max(1, std::atoi(argv[4])) : 1;

  const auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return fail("no eglGetPlatformDisplayEXT");
  EGLDisplay display = get_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    return fail("no surfaceless display");
  }
  // A surface type of 0 demands no kind of surface; if it were left out, EGL would look for
  // configs that support windows.
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, 0,
                                      EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(display, config_attributes, &config, 1, &count) || count == 0) {
    return fail("no config");
  }
  // Has to precede eglCreateContext, since EGL makes OpenGL ES contexts until told otherwise.
  eglBindAPI(EGL_OPENGL_API);
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                       3,
                                       EGL_CONTEXT_MINOR_VERSION,
                                       3,
                                       EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                       EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                       EGL_NONE};
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return fail("no OpenGL 3.3 core context");
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return fail("no current");

  // Without a surface there is no default framebuffer, so the colour and depth storage is made
  // here.
  GLuint framebuffer, colour, depth;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  // Eight linear bits a channel: the shader's index / 255 reads back as the same byte.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glGenRenderbuffers(1, &depth);
  glBindRenderbuffer(GL_RENDERBUFFER, depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    return fail("framebuffer incomplete");
  }

  const GLuint program = glCreateProgram();
  glAttachShader(program, shader(GL_VERTEX_SHADER, vertex_source));
  glAttachShader(program, shader(GL_FRAGMENT_SHADER, fragment_source));
  glLinkProgram(program);
  // glUniform calls act on the program in use, so this comes before them.
  glUseProgram(program);
  // About 517.2, with 413.8 for y; the vertex shader divides them by the half sizes 160 and 100 to
  // reach clip units.
  const float scale_x = 160.0f / std::tan(0.3f);
  glUniform2f(glGetUniformLocation(program, "scale"), scale_x, scale_x * 0.8f);
  const GLint turn = glGetUniformLocation(program, "turn");

  const std::vector<Vertex> triangles = scene();
  GLuint array, buffer;
  glGenVertexArrays(1, &array);
  glBindVertexArray(array);
  glGenBuffers(1, &buffer);
  // The attribute calls below record the buffer bound at that moment into the bound vertex array,
  // so both bindings come first.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangles.size() * sizeof(Vertex)),
               triangles.data(), GL_STATIC_DRAW);
  const auto attribute = [](GLuint index, int size, std::size_t offset) {
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offset));
    glEnableVertexAttribArray(index);
  };
  attribute(0, 3, 0);
  attribute(1, 3, 3 * sizeof(float));
  attribute(2, 1, 6 * sizeof(float));
  glViewport(0, 0, width, height);
  glEnable(GL_DEPTH_TEST);
  // Black reads back as index 0, the background.
  glClearColor(0, 0, 0, 1);

  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) {
    std::perror(argv[2]);
    return 1;
  }
  std::vector<std::uint8_t> rgba(width * height * 4), picture(width * height);
  for (int f = first; f < frames; f += step) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniform1f(turn, -static_cast<float>(f) * time_step * turn_per_time);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    // This waits for the drawing to finish, so each frame's full cost falls inside the loop. A row
    // is 320 * 4 = 1280 bytes, a multiple of the default pack alignment of 4, so no padding
    // appears.
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Rows bottom up into screen order, the red channel as the colour index.
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // Row y = 0 of the picture comes from row 199 of the read-back.
        picture[static_cast<std::size_t>(y * width + x)] =
            rgba[static_cast<std::size_t>(((height - 1 - y) * width + x) * 4)];
      }
    }
    std::fwrite(picture.data(), 1, picture.size(), out);
  }
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(display);
  // Closing flushes what is still buffered; if that fails, the exit status is 1.
  return std::fclose(out) == 0 ? 0 : 1;
}
