# The two commands of the README.
.PHONY: run test build
run:
	@bash scripts/run.sh
test:
	@bash scripts/test.sh
build:
	@bash scripts/deps.sh && bash scripts/build.sh
