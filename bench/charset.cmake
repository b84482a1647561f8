brevora_bench(charset reader)
