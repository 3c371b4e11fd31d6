#!/usr/bin/env python3
"""The README's Slurm job array on a real, private one-node Slurm cluster: its own munge key
and socket, its own configuration, state and spool folders and free ports on 127.0.0.1, no
systemd. The job array is submitted with sbatch --wait under a time limit, its parts merged
the README's way, and the result must equal the same sweep in one process, byte for byte.
Every daemon started is stopped, also on failure, when the daemons' log tails are printed.

Fails when Slurm or munge is missing (scripts/setup test installs them); skips (status 77)
only when not run as root, since the daemons need it.

Usage: slurm_cluster_test.py <path to deterrence-batch> <path to README.md>"""
import os
import re
import shlex
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIP = 77
TOOLS = ("munged", "slurmctld", "slurmd", "sbatch", "sinfo")
SEARCH_PATH = os.environ.get("PATH", "") + ":/usr/sbin:/sbin:/usr/bin:/bin"


def readme_parts(readme):
    """The job script that follows "As a Slurm job array" and the merge command, as the
    README gives them."""
    lines = open(readme, encoding="utf-8").read().splitlines()
    start = next(i for i, line in enumerate(lines) if "As a Slurm job array" in line)
    i = start + 1
    while not lines[i].startswith("    "):
        i += 1
    script = []
    while i < len(lines) and lines[i].startswith("    "):
        script.append(lines[i][4:])
        i += 1
    merge = next(line.strip() for line in lines if line.strip().startswith("{ head -n 1 part0"))
    return "\n".join(script) + "\n", merge


def one_process_sweep(script):
    """The script's deterrence-batch command without what splits it: the whole sweep."""
    command = re.search(r"^deterrence-batch .*?(?<!\\)$", script.replace("\\\n", " "),
                        re.MULTILINE).group(0)
    args = shlex.split(command)[1:]
    whole = []
    i = 0
    while i < len(args):
        if args[i] in ("--threads", "--shard", "--output"):
            i += 2
            continue
        whole.append(args[i])
        i += 1
    return whole


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Cluster:
    def __init__(self, folder):
        self.folder = folder
        self.daemons = []  # (name, Popen)
        self.logs = {}
        self.conf = os.path.join(folder, "slurm.conf")
        self.env = dict(os.environ, SLURM_CONF=self.conf, PATH=SEARCH_PATH)

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def start_munge(self):
        os.makedirs(self.path("munge-key"), mode=0o700)
        # Clients must reach the socket: its folder is 0755, not 0700.
        os.makedirs(self.path("munge-run"), mode=0o755)
        os.chmod(self.path("munge-run"), 0o755)
        key = self.path("munge-key", "munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        self.socket = self.path("munge-run", "munge.socket")
        self.logs["munged"] = self.path("munged.log")
        self.spawn("munged", ["munged", "-F", "--force", "--key-file=" + key,
                              "--socket=" + self.socket, "--log-file=" + self.logs["munged"],
                              "--pid-file=" + self.path("munge-run", "munged.pid"),
                              "--seed-file=" + self.path("munge-key", "munged.seed")])
        self.wait_for(lambda: os.path.exists(self.socket), "munged's socket", 20)

    def write_conf(self):
        node = subprocess.run(["slurmd", "-C"], capture_output=True, text=True, check=True,
                              env=self.env).stdout.splitlines()[0]
        self.cpus = int(re.search(r"\bCPUs=(\d+)", node).group(1))
        host = socket.gethostname().split(".")[0]
        for folder in ("state", "spool"):
            os.makedirs(self.path(folder))
        self.logs["slurmctld"] = self.path("slurmctld.log")
        self.logs["slurmd"] = self.path("slurmd.log")
        settings = [
            "ClusterName=deterrencetest",
            "SlurmctldHost=%s(127.0.0.1)" % host,
            "SlurmUser=root",
            "SlurmdUser=root",
            "SlurmctldPort=%d" % free_port(),
            "SlurmdPort=%d" % free_port(),
            "AuthType=auth/munge",
            "AuthInfo=socket=%s" % self.socket,
            "StateSaveLocation=%s" % self.path("state"),
            "SlurmdSpoolDir=%s" % self.path("spool"),
            "SlurmctldPidFile=%s" % self.path("slurmctld.pid"),
            "SlurmdPidFile=%s" % self.path("slurmd.pid"),
            "SlurmctldLogFile=%s" % self.logs["slurmctld"],
            "SlurmdLogFile=%s" % self.logs["slurmd"],
            "ProctrackType=proctrack/linuxproc",
            "TaskPlugin=task/none",
            "SelectType=select/cons_tres",
            "SelectTypeParameters=CR_Core",
            "AccountingStorageType=accounting_storage/none",
            "JobAcctGatherType=jobacct_gather/none",
            "JobCompType=jobcomp/none",
            "MpiDefault=none",
            "MailProg=/bin/true",
            "ReturnToService=2",
            # sbatch --wait polls more often the shorter finished jobs are kept.
            "MinJobAge=4",
            "SchedulerParameters=batch_sched_delay=0",
            node + " NodeAddr=127.0.0.1",
            "PartitionName=test Nodes=ALL Default=YES MaxTime=INFINITE State=UP",
        ]
        with open(self.conf, "w") as f:
            f.write("\n".join(settings) + "\n")

    def start_slurm(self):
        self.spawn("slurmctld", ["slurmctld", "-D", "-i", "-f", self.conf])
        self.spawn("slurmd", ["slurmd", "-D", "-f", self.conf])

        def idle():
            states = subprocess.run(["sinfo", "-h", "-N", "-o", "%T"], capture_output=True,
                                    text=True, env=self.env).stdout.split()
            return states == ["idle"]

        self.wait_for(idle, "the node to be idle", 60)

    def spawn(self, name, command):
        out = open(self.path(name + ".out"), "wb")
        self.logs.setdefault(name + " output", out.name)
        self.daemons.append((name, subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT,
                                                    env=self.env, cwd=self.folder)))
        out.close()

    def wait_for(self, condition, what, seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            for name, process in self.daemons:
                if process.poll() is not None:
                    raise RuntimeError("%s ended with status %d while waiting for %s"
                                       % (name, process.returncode, what))
            if condition():
                return
            time.sleep(0.1)
        raise RuntimeError("waited %d s for %s" % (seconds, what))

    def stop(self):
        for name, process in reversed(self.daemons):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for name, process in reversed(self.daemons):
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        left = [name for name, process in self.daemons if process.poll() is None]
        self.daemons = []
        return left

    def print_log_tails(self, extra=()):
        for name, log in list(self.logs.items()) + list(extra):
            print("---- last lines of %s (%s)" % (name, log))
            try:
                with open(log, errors="replace") as f:
                    print("".join(f.readlines()[-25:]), end="")
            except OSError as error:
                print(error)


def run_test(binary, readme, folder):
    cluster = Cluster(folder)
    jobs = os.path.join(folder, "job")
    os.makedirs(jobs)
    try:
        cluster.start_munge()
        cluster.write_conf()
        cluster.start_slurm()

        script, merge = readme_parts(readme)
        # The README asks for 4 CPUs a task: as its note says, never more than a node has.
        cpus = min(4, cluster.cpus)
        script, count = re.subn(r"--cpus-per-task=4\b", "--cpus-per-task=%d" % cpus, script)
        if count != 1:
            raise RuntimeError("the README's job script has no --cpus-per-task=4:\n" + script)
        with open(os.path.join(jobs, "sweep.sh"), "w") as f:
            f.write(script)
        env = dict(cluster.env, PATH=os.path.dirname(binary) + ":" + SEARCH_PATH)
        started = time.monotonic()
        submitted = subprocess.run(["sbatch", "--wait", "sweep.sh"], cwd=jobs, env=env,
                                   capture_output=True, text=True, timeout=300)
        print("sbatch --wait: status %d in %.1f s: %s%s" % (
            submitted.returncode, time.monotonic() - started, submitted.stdout,
            submitted.stderr))
        if submitted.returncode != 0:
            raise RuntimeError("the job array failed")
        subprocess.run(["bash", "-c", merge], cwd=jobs, check=True)
        whole = subprocess.run([binary, *one_process_sweep(script)], capture_output=True,
                               check=True, timeout=300).stdout
        with open(os.path.join(jobs, "all.csv"), "rb") as f:
            merged = f.read()
        parts = len([n for n in os.listdir(jobs) if re.fullmatch(r"part\d+\.csv", n)])
        print("%d parts merged: %d bytes; one process: %d bytes" % (parts, len(merged),
                                                                   len(whole)))
        if merged != whole:
            raise RuntimeError("the merged parts differ from the sweep in one process")
        if len(whole.splitlines()) < 2:
            raise RuntimeError("the sweep wrote no rows")
        return 0
    except Exception as error:  # the logs explain what the daemons saw
        print("FAILED: %s" % error)
        cluster.stop()
        outputs = [(name, os.path.join(jobs, name)) for name in sorted(os.listdir(jobs))
                   if name.startswith("slurm-")]
        cluster.print_log_tails(outputs[:4])
        return 1
    finally:
        left = cluster.stop()
        if left:
            print("FAILED: still running after SIGKILL: %s" % ", ".join(left))


def main():
    binary, readme = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if os.geteuid() != 0:
        print("skipped: the Slurm and munge daemons need root")
        return SKIP
    missing = [tool for tool in TOOLS if shutil.which(tool, path=SEARCH_PATH) is None]
    if missing:
        print("FAILED: not installed: %s (scripts/setup test installs slurmctld, slurmd, "
              "slurm-client and munge)" % ", ".join(missing))
        return 1
    with tempfile.TemporaryDirectory(prefix="slurm-cluster-") as folder:
        os.chmod(folder, 0o755)
        return run_test(binary, readme, folder)


if __name__ == "__main__":
    sys.exit(main())
