"""One script run by jovhost in a folder, as the host tests written in Python run theirs."""
import os
import subprocess


def run_script(jovhost, module, folder, script, drawing=None, timeout=60):
    """Writes the script to FOLDER/s.jvs and runs it there, with the drawing when one is given;
    answers the finished process with its standard output and error as text."""
    with open(os.path.join(folder, "s.jvs"), "w") as file:
        file.write(script)
    command = [jovhost, "--module", module]
    if drawing:
        command += ["--drawing", drawing]
    return subprocess.run(command + ["s.jvs"], cwd=folder, capture_output=True, text=True,
                          timeout=timeout)
