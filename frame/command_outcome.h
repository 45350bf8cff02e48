// What a command's run comes to for the host. A command failed when its handler answered 0 or when
// a step on its way reported a failure and the command went on (the next image of a list, the
// next pick): a failure the user was told of never ends as success, whatever the handler answers.
#pragma once

// Notes that the running command failed, after its message was printed. Outside a command (a step
// the plug-in runs as a drawing opens or closes) the host hears that a step of its run failed.
void NoteCommandFailure();

// The failures noted while one command's handler runs; a command nested in it (a transparent
// one) notes its own, and the outer command's stay as they were.
class CommandOutcome {
 public:
  CommandOutcome();
  ~CommandOutcome();
  CommandOutcome(const CommandOutcome&) = delete;
  CommandOutcome& operator=(const CommandOutcome&) = delete;

  // The host's answer: RTNORM when the handler answered non-zero and nothing failed, else RTERROR.
  int hostAnswer(int handlerAnswer) const;

 private:
  bool outerFailed_;
  bool outerRunning_;
};
