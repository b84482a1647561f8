brevora_bench(reader reader)
