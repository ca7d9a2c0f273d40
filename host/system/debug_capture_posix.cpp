#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "system/debug_capture.h"

namespace zrkhost {
namespace {

// Datagrams that the capture writes to itself through its own stream:
// a flush mark (every earlier line has been read once it arrives) and the
// stop mark that ends the reader.
const std::string kFlushMark = "\x1b[zrkhost flush]";
const std::string kStopMark = "\x1b[zrkhost stop]";

struct Capture {
  std::mutex mutex;
  std::condition_variable flushed;
  bool active = false;
  int readEnd = -1;
  int savedStderr = -1;  // the original standard error while capturing
  std::thread reader;
  std::vector<std::string> lines;
  unsigned long flushesSeen = 0;
  unsigned long flushesSent = 0;

  // A process that exits while capturing gets its standard error back and
  // the reader joined, rather than a running thread destroyed.
  ~Capture();
};

Capture& State() {
  static Capture capture;
  return capture;
}

void WriteAll(int fd, const std::string& text) {
  ssize_t written;
  do {
    written = ::write(fd, text.data(), text.size());
  } while (written < 0 && errno == EINTR);
}

void ReadLines(int readEnd) {
  std::string buffer(65536, '\0');
  for (;;) {
    const ssize_t got = ::recv(readEnd, &buffer[0], buffer.size(), 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;
    std::string line(buffer.data(), static_cast<std::size_t>(got));
    if (line == kStopMark) return;
    std::lock_guard<std::mutex> lock(State().mutex);
    if (line == kFlushMark) {
      ++State().flushesSeen;
      State().flushed.notify_all();
    } else {
      State().lines.push_back(std::move(line));
    }
  }
}

}  // namespace

void StartDebugCapture() {
  Capture& capture = State();
  std::lock_guard<std::mutex> lock(capture.mutex);
  capture.lines.clear();
  if (capture.active) return;
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  std::fflush(stderr);
  capture.savedStderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  ::dup2(ends[1], STDERR_FILENO);
  ::close(ends[1]);
  capture.readEnd = ends[0];
  capture.reader = std::thread(ReadLines, ends[0]);
  capture.active = true;
}

std::vector<std::string> TakeDebugLines() {
  Capture& capture = State();
  std::unique_lock<std::mutex> lock(capture.mutex);
  if (capture.active) {
    // Datagrams arrive in order: once the mark is read, so is every line
    // written before this call. The mark is written unlocked, since a full
    // socket waits for the reader, which needs the lock.
    const unsigned long mark = ++capture.flushesSent;
    lock.unlock();
    WriteAll(STDERR_FILENO, kFlushMark);
    lock.lock();
    capture.flushed.wait(lock, [&] { return capture.flushesSeen >= mark; });
  }
  std::vector<std::string> taken;
  taken.swap(capture.lines);
  return taken;
}

namespace {

void StopCapture(Capture& capture) {
  std::thread reader;
  {
    std::lock_guard<std::mutex> lock(capture.mutex);
    if (!capture.active) return;
    capture.active = false;
    reader = std::move(capture.reader);
  }
  WriteAll(STDERR_FILENO, kStopMark);
  reader.join();
  std::lock_guard<std::mutex> lock(capture.mutex);
  ::dup2(capture.savedStderr, STDERR_FILENO);
  ::close(capture.savedStderr);
  capture.savedStderr = -1;
  ::close(capture.readEnd);
  capture.readEnd = -1;
}

Capture::~Capture() { StopCapture(*this); }

}  // namespace

void StopDebugCapture() { StopCapture(State()); }

void WriteOriginalStderr(const std::string& text) {
  std::lock_guard<std::mutex> lock(State().mutex);
  WriteAll(State().savedStderr >= 0 ? State().savedStderr : STDERR_FILENO, text);
}

}  // namespace zrkhost
