// Linked into the unit tests built with em++ (--pre-js): under node they see
// the process's environment, so CTest's SDL_VIDEODRIVER=dummy reaches SDL.
Module["preRun"] = (Module["preRun"] || []).concat(function () {
  Object.assign(ENV, process.env);
});
