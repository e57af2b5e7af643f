# The commands of the README.
.PHONY: run test bench build
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
bench:
	@bash scripts/bench.sh
build:
	@bash scripts/deps.sh && bash scripts/build.sh
